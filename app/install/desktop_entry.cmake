# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs at install time: writes the launcher with Exec naming the installed program by its absolute
# path, so that a prefix outside PATH still launches. The prefix is the one given to
# `cmake --install` (it may differ from the one configured); DESTDIR stages the file without
# becoming part of the path.
#
# Inputs: TEMPLATE (the launcher with @VEXO_EXEC@), OUTPUT (where to write it), PROGRAM (the
# installed program's absolute path).

# A Desktop Entry Exec argument in double quotes: ", `, $ and \ take a backslash; then the value,
# a string, escapes each backslash once more, and % is written %%.
string(ASCII 1 first_control)
string(ASCII 31 last_control)
string(ASCII 127 delete)
if(PROGRAM MATCHES "[${first_control}-${last_control}${delete}]")
    message(FATAL_ERROR "cannot name ${PROGRAM} in a launcher: it holds a control character")
endif()
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${PROGRAM}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(VEXO_EXEC "\"${quoted}\"")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
