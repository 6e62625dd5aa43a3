// SPDX-License-Identifier: GPL-3.0-or-later
// The charset detector, opened when a page first needs it (an undeclared page that may be
// EUC-JP). Without it, such a page stays code page 932, as any page in doubt does.
#include "core/platform/SharedLibrary.h"

#include <uchardet/uchardet.h>

namespace
{
platform::SharedLibrary& detector()
{
    static platform::SharedLibrary library(QUILLMERE_SONAME_UCHARDET);
    return library;
}
} // namespace

extern "C" {

uchardet_t uchardet_new(void)
{
    QUILLMERE_FORWARD(detector(), uchardet_new, );
}

void uchardet_delete(uchardet_t ud)
{
    QUILLMERE_FORWARD(detector(), uchardet_delete, ud);
}

int uchardet_handle_data(uchardet_t ud, const char* data, size_t len)
{
    QUILLMERE_FORWARD(detector(), uchardet_handle_data, ud, data, len);
}

void uchardet_data_end(uchardet_t ud)
{
    QUILLMERE_FORWARD(detector(), uchardet_data_end, ud);
}

const char* uchardet_get_charset(uchardet_t ud)
{
    QUILLMERE_FORWARD(detector(), uchardet_get_charset, ud);
}

} // extern "C"
