# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Xfce's panel with only its notification area, on the rig's X display."""

import os

from .xvfb import Xvfb

# xfce4-panel's settings: one panel along the top whose only plugin is the notification area. The
# first icon in it sits near (12, 15).
XFCE_PANEL_XML = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="icon-size" type="uint" value="16"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""
XFCE_ICON_AT = (12, 15)


class Xfce(Xvfb):
    def start(self):
        """Xvfb, the session bus, openbox and the panel."""
        self.start_display()
        self.rig.bus.start()
        self.start_window_manager()
        self.start_panel()

    def start_panel(self, wait=True):
        """xfce4-panel with one top panel holding only its notification area: an XEmbed tray,
        and on the session bus (rig.bus.start() first) a StatusNotifierItem host with its
        watcher. Its settings come through xfconfd, which the bus starts."""
        folder = os.path.join(self.rig.home, ".config", "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "xfce4-panel.xml"), "w") as file:
            file.write(XFCE_PANEL_XML)
        self.rig.chown_tree(os.path.join(self.rig.home, ".config"))
        self.rig.spawn("xfce4-panel", ["xfce4-panel", "--disable-wm-check"],
                       env=self.rig.base_env())
        if wait:
            self.wait_xembed_tray(45)
            if self.rig.bus.address:
                self.rig.sni.wait_host(45)
