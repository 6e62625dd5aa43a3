// SPDX-License-Identifier: GPL-3.0-or-later
// The preview server's library, opened when the preview first starts a server. These are the
// functions of its interface the program calls; each hands the call to the library's own.
#include "core/platform/SharedLibrary.h"

#include <microhttpd.h>

#include <cstdarg>

namespace
{
platform::SharedLibrary& microhttpd()
{
    static platform::SharedLibrary library(QUILLMERE_SONAME_MICROHTTPD);
    return library;
}
} // namespace

extern "C" {

MHD_Daemon* MHD_start_daemon(unsigned int flags, uint16_t port, MHD_AcceptPolicyCallback apc,
                             void* apc_cls, MHD_AccessHandlerCallback dh, void* dh_cls, ...)
{
    static const auto real =
        microhttpd().function<decltype(&::MHD_start_daemon_va)>("MHD_start_daemon_va");
    if (!real)
        return nullptr;
    va_list options;
    va_start(options, dh_cls);
    MHD_Daemon* const daemon = real(flags, port, apc, apc_cls, dh, dh_cls, options);
    va_end(options);
    return daemon;
}

void MHD_stop_daemon(MHD_Daemon* daemon)
{
    QUILLMERE_FORWARD(microhttpd(), MHD_stop_daemon, daemon);
}

// No kind of information the program asks for takes further arguments.
const MHD_DaemonInfo* MHD_get_daemon_info(MHD_Daemon* daemon, MHD_DaemonInfoType info_type, ...)
{
    QUILLMERE_FORWARD(microhttpd(), MHD_get_daemon_info, daemon, info_type);
}

const MHD_ConnectionInfo* MHD_get_connection_info(MHD_Connection* connection,
                                                  MHD_ConnectionInfoType info_type, ...)
{
    QUILLMERE_FORWARD(microhttpd(), MHD_get_connection_info, connection, info_type);
}

const char* MHD_lookup_connection_value(MHD_Connection* connection, MHD_ValueKind kind,
                                        const char* key)
{
    QUILLMERE_FORWARD(microhttpd(), MHD_lookup_connection_value, connection, kind, key);
}

MHD_Response* MHD_create_response_from_buffer(size_t size, void* buffer,
                                              MHD_ResponseMemoryMode mode)
{
    QUILLMERE_FORWARD(microhttpd(), MHD_create_response_from_buffer, size, buffer, mode);
}

MHD_Response* MHD_create_response_from_callback(uint64_t size, size_t block_size,
                                                MHD_ContentReaderCallback crc, void* crc_cls,
                                                MHD_ContentReaderFreeCallback crfc)
{
    QUILLMERE_FORWARD(microhttpd(), MHD_create_response_from_callback, size, block_size, crc,
                      crc_cls, crfc);
}

MHD_Response* MHD_create_response_from_fd64(uint64_t size, int fd)
{
    QUILLMERE_FORWARD(microhttpd(), MHD_create_response_from_fd64, size, fd);
}

MHD_Result MHD_add_response_header(MHD_Response* response, const char* header, const char* content)
{
    QUILLMERE_FORWARD(microhttpd(), MHD_add_response_header, response, header, content);
}

MHD_Result MHD_queue_response(MHD_Connection* connection, unsigned int status_code,
                              MHD_Response* response)
{
    QUILLMERE_FORWARD(microhttpd(), MHD_queue_response, connection, status_code, response);
}

void MHD_destroy_response(MHD_Response* response)
{
    QUILLMERE_FORWARD(microhttpd(), MHD_destroy_response, response);
}

const char* MHD_get_reason_phrase_for(unsigned int code)
{
    QUILLMERE_FORWARD(microhttpd(), MHD_get_reason_phrase_for, code);
}

} // extern "C"
