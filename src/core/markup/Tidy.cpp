// SPDX-License-Identifier: GPL-3.0-or-later
// The page checker's markup library, opened at the first check. These are the functions of its
// interface the program calls; each hands the call to the library's own. Without the library
// a check fails (tidyParseBuffer gives -1) and says so.
#include "core/platform/SharedLibrary.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

namespace
{
platform::SharedLibrary& tidy()
{
    static platform::SharedLibrary library(QUILLMERE_SONAME_TIDY);
    return library;
}
} // namespace

extern "C" {

TidyDoc tidyCreate(void)
{
    QUILLMERE_FORWARD(tidy(), tidyCreate, );
}

void tidyRelease(TidyDoc tdoc)
{
    QUILLMERE_FORWARD(tidy(), tidyRelease, tdoc);
}

void tidySetAppData(TidyDoc tdoc, void* appData)
{
    QUILLMERE_FORWARD(tidy(), tidySetAppData, tdoc, appData);
}

void* tidyGetAppData(TidyDoc tdoc)
{
    QUILLMERE_FORWARD(tidy(), tidyGetAppData, tdoc);
}

Bool tidySetMessageCallback(TidyDoc tdoc, TidyMessageCallback filtCallback)
{
    QUILLMERE_FORWARD(tidy(), tidySetMessageCallback, tdoc, filtCallback);
}

int tidySetInCharEncoding(TidyDoc tdoc, ctmbstr encnam)
{
    QUILLMERE_FORWARD(tidy(), tidySetInCharEncoding, tdoc, encnam);
}

Bool tidyOptSetBool(TidyDoc tdoc, TidyOptionId optId, Bool val)
{
    QUILLMERE_FORWARD(tidy(), tidyOptSetBool, tdoc, optId, val);
}

Bool tidyOptSetInt(TidyDoc tdoc, TidyOptionId optId, ulong val)
{
    QUILLMERE_FORWARD(tidy(), tidyOptSetInt, tdoc, optId, val);
}

int tidySetErrorBuffer(TidyDoc tdoc, TidyBuffer* errbuf)
{
    QUILLMERE_FORWARD(tidy(), tidySetErrorBuffer, tdoc, errbuf);
}

int tidyParseBuffer(TidyDoc tdoc, TidyBuffer* buf)
{
    QUILLMERE_FORWARD(tidy(), tidyParseBuffer, tdoc, buf);
}

int tidyCleanAndRepair(TidyDoc tdoc)
{
    QUILLMERE_FORWARD(tidy(), tidyCleanAndRepair, tdoc);
}

int tidyRunDiagnostics(TidyDoc tdoc)
{
    QUILLMERE_FORWARD(tidy(), tidyRunDiagnostics, tdoc);
}

// A buffer is set up even without the library, so that freeing it frees nothing.
void tidyBufInit(TidyBuffer* buf)
{
    static const auto real = tidy().function<decltype(&::tidyBufInit)>("tidyBufInit");
    if (real)
        real(buf);
    else
        *buf = TidyBuffer{};
}

void tidyBufAttach(TidyBuffer* buf, byte* bp, uint size)
{
    QUILLMERE_FORWARD(tidy(), tidyBufAttach, buf, bp, size);
}

void tidyBufDetach(TidyBuffer* buf)
{
    QUILLMERE_FORWARD(tidy(), tidyBufDetach, buf);
}

void tidyBufFree(TidyBuffer* buf)
{
    QUILLMERE_FORWARD(tidy(), tidyBufFree, buf);
}

ctmbstr tidyDefaultString(uint messageType)
{
    QUILLMERE_FORWARD(tidy(), tidyDefaultString, messageType);
}

ctmbstr tidyErrorCodeAsKey(uint code)
{
    QUILLMERE_FORWARD(tidy(), tidyErrorCodeAsKey, code);
}

TidyDoc tidyGetMessageDoc(TidyMessage tmessage)
{
    QUILLMERE_FORWARD(tidy(), tidyGetMessageDoc, tmessage);
}

uint tidyGetMessageCode(TidyMessage tmessage)
{
    QUILLMERE_FORWARD(tidy(), tidyGetMessageCode, tmessage);
}

TidyReportLevel tidyGetMessageLevel(TidyMessage tmessage)
{
    QUILLMERE_FORWARD(tidy(), tidyGetMessageLevel, tmessage);
}

int tidyGetMessageLine(TidyMessage tmessage)
{
    QUILLMERE_FORWARD(tidy(), tidyGetMessageLine, tmessage);
}

int tidyGetMessageColumn(TidyMessage tmessage)
{
    QUILLMERE_FORWARD(tidy(), tidyGetMessageColumn, tmessage);
}

TidyIterator tidyGetMessageArguments(TidyMessage tmessage)
{
    QUILLMERE_FORWARD(tidy(), tidyGetMessageArguments, tmessage);
}

TidyMessageArgument tidyGetNextMessageArgument(TidyMessage tmessage, TidyIterator* iter)
{
    QUILLMERE_FORWARD(tidy(), tidyGetNextMessageArgument, tmessage, iter);
}

TidyFormatParameterType tidyGetArgType(TidyMessage tmessage, TidyMessageArgument* arg)
{
    QUILLMERE_FORWARD(tidy(), tidyGetArgType, tmessage, arg);
}

ctmbstr tidyGetArgFormat(TidyMessage tmessage, TidyMessageArgument* arg)
{
    QUILLMERE_FORWARD(tidy(), tidyGetArgFormat, tmessage, arg);
}

ctmbstr tidyGetArgValueString(TidyMessage tmessage, TidyMessageArgument* arg)
{
    QUILLMERE_FORWARD(tidy(), tidyGetArgValueString, tmessage, arg);
}

uint tidyGetArgValueUInt(TidyMessage tmessage, TidyMessageArgument* arg)
{
    QUILLMERE_FORWARD(tidy(), tidyGetArgValueUInt, tmessage, arg);
}

int tidyGetArgValueInt(TidyMessage tmessage, TidyMessageArgument* arg)
{
    QUILLMERE_FORWARD(tidy(), tidyGetArgValueInt, tmessage, arg);
}

} // extern "C"
