// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/SharedLibrary.h"

#include <cstdio>
#include <dlfcn.h>

namespace platform
{

void* SharedLibrary::symbol(const char* name)
{
    std::call_once(m_opened, [this] {
        // Local: its names do not reach other libraries. Its calls among its own functions may
        // reach the program's forwarders, which hand them back to it.
        m_handle = ::dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            std::fprintf(stderr, "quillmere: %s\n", ::dlerror());
    });
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

} // namespace platform
