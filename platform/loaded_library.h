// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <dlfcn.h>

#include <type_traits>

namespace vexo {

// A shared library loaded at run time and kept to the end of the process, and the functions
// bound from it: all of them, or the library counts as missing.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const char* soname)
        : m_handle(::dlopen(soname, RTLD_NOW | RTLD_LOCAL))
    {
    }
    template <typename Function> void bind(Function*& function, const char* name)
    {
        function = m_handle ? reinterpret_cast<Function*>(::dlsym(m_handle, name)) : nullptr;
        m_complete = m_complete && function;
    }
    bool complete() const { return m_handle && m_complete; }

private:
    void* m_handle;
    bool m_complete = true;
};

} // namespace vexo
