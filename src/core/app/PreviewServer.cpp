// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/PreviewServer.h"

#include "core/app/PreviewRules.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUrl>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;

// Event streams say they are alive this often, so that a gone browser is noticed.
constexpr auto KeepAlive = std::chrono::seconds(15);

const char ClosedTitle[] = "ライブプレビュー";
const char ClosedText[] = "この文書は閉じられたため、プレビューを終了しました。";

// The shell: the page in a frame of the page's own origin, reloaded (a second frame, so
// nothing flickers and the scroll position stays) a moment after the text stops changing, at
// least once a second while it goes on changing. Nothing is put into the page.
const char ShellStyle[] = "html,body{height:100%;margin:0;overflow:hidden}"
                          "iframe{display:block;border:0;width:100%;height:100%}"
                          "iframe.next{position:absolute;top:0;left:0;visibility:hidden}";
const char ShellScript[] =
    "(function(){var b=document.body,page=b.dataset.page,shown=null,loading=null,"
    "want=-1,shownV=-1,timer=0,first=0,es=new EventSource(b.dataset.events);"
    "function closed(){es.close();b.textContent='';var p=document.createElement('p');"
    "p.textContent=b.dataset.closed;b.appendChild(p);b.style.overflow='auto';"
    "document.title=b.dataset.title;}"
    "function load(){clearTimeout(timer);timer=0;first=0;if(loading)return;"
    "var v=want,f=document.createElement('iframe');f.className='next';loading=f;"
    "f.addEventListener('load',function(){try{if(shown){var w=shown.contentWindow;"
    "f.contentWindow.scrollTo(w.scrollX,w.scrollY);}}catch(e){}"
    "f.className='';if(shown)shown.remove();shown=f;loading=null;shownV=v;"
    "if(want!==shownV)schedule();});f.src=page;b.appendChild(f);}"
    "function schedule(){var now=Date.now();if(!first)first=now;clearTimeout(timer);"
    "timer=setTimeout(load,now-first>=1000?0:90);}"
    "es.addEventListener('closed',closed);es.onerror=closed;"
    "es.onmessage=function(e){var m=JSON.parse(e.data);document.title=m.t||b.dataset.name;"
    "want=m.v;if(!shown&&!loading)load();else if(want!==shownV)schedule();};})();";
const char LoginScript[] = "location.replace(document.body.dataset.next);";

QByteArray sourceHash(const char* source)
{
    return "'sha256-" + QCryptographicHash::hash(source, QCryptographicHash::Sha256).toBase64() +
           "'";
}

QByteArray htmlAttribute(const QString& text)
{
    return text.toHtmlEscaped().replace(u'"', QStringLiteral("&quot;")).toUtf8();
}

QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
    return raw.toHex();
}

// Which user's program a loopback connection comes from: its socket in the kernel's table.
bool peerIsThisUser(const sockaddr* addr, socklen_t length, quint16 ourPort)
{
    if (!addr || addr->sa_family != AF_INET || length < socklen_t(sizeof(sockaddr_in)))
        return false;
    const auto* peer = reinterpret_cast<const sockaddr_in*>(addr);
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%08X:%04X %08X:%04X", unsigned(peer->sin_addr.s_addr),
                  unsigned(ntohs(peer->sin_port)), unsigned(htonl(INADDR_LOOPBACK)),
                  unsigned(ourPort));
    // The server listens on 127.0.0.1 only, so the peer's far end is that address.
    const QByteArray key(wanted);
    // A file of /proc has no size: read until a line comes back empty.
    for (QByteArray line = table.readLine(512); !line.isEmpty(); line = table.readLine(512)) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl local rem st queues timer retransmits uid ...
        if (fields.size() > 7 && fields[1] + ' ' + fields[2] == key)
            return fields[7].toUInt() == ::getuid();
    }
    return false;
}

} // namespace

struct PreviewServer::State {
    struct Site {
        preview::Site rules;
        QString textKey;
        quint64 generation = 1;
        bool closed = false;
    };
    // One per connection: when its request started, while it is not whole yet.
    struct Connection {
        int fd = -1;
        Clock::time_point since;
        bool waiting = true;
    };
    // One per request: the target as sent, before libmicrohttpd decodes it.
    struct Request {
        QByteArray target;
        Connection* connection = nullptr;
        int site = 0;
        quint64 sent = 0; // events: the generation told last
        bool closedSent = false;
    };

    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    QHash<int, Site> sites;
    QHash<QString, Text> texts;
    QList<Connection*> connections;

    MHD_Daemon* daemon = nullptr;
    quint16 port = 0;
    std::thread reaper;

    QList<preview::Site> rulesOf() const
    {
        QList<preview::Site> out;
        for (const Site& site : sites) {
            if (!site.closed)
                out << site.rules;
        }
        return out;
    }

    void stop();
    void reap();
    MHD_Result answer(MHD_Connection* connection, const char* method, size_t* uploadSize,
                      void** requestContext);
};

namespace
{

using State = PreviewServer::State;

void addCommonHeaders(MHD_Response* response)
{
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Cache-Control", "no-store");
    // Another origin (another page's preview, a site in another tab) may not embed what this
    // one serves.
    MHD_add_response_header(response, "Cross-Origin-Resource-Policy", "same-origin");
    MHD_add_response_header(response, "Referrer-Policy", "same-origin");
}

MHD_Result send(MHD_Connection* connection, int status, MHD_Response* response,
                const QByteArray& type)
{
    if (!response)
        return MHD_NO;
    addCommonHeaders(response);
    if (!type.isEmpty())
        MHD_add_response_header(response, "Content-Type", type.constData());
    if (status == 405)
        MHD_add_response_header(response, "Allow", "GET, HEAD");
    const MHD_Result result = MHD_queue_response(connection, unsigned(status), response);
    MHD_destroy_response(response);
    return result;
}

MHD_Result sendBytes(MHD_Connection* connection, int status, const QByteArray& bytes,
                     const QByteArray& type, const QList<QPair<QByteArray, QByteArray>>& extra = {})
{
    MHD_Response* response = MHD_create_response_from_buffer(
        size_t(bytes.size()), const_cast<char*>(bytes.constData()), MHD_RESPMEM_MUST_COPY);
    if (response) {
        for (const auto& [name, value] : extra)
            MHD_add_response_header(response, name.constData(), value.constData());
    }
    return send(connection, status, response, type);
}

MHD_Result sendRefusal(MHD_Connection* connection, int status)
{
    const char* reason = MHD_get_reason_phrase_for(unsigned(status));
    return sendBytes(connection, status,
                     QByteArray::number(status) + ' ' + (reason ? reason : "") + '\n',
                     "text/plain; charset=UTF-8");
}

QByteArray typeFromName(const QString& name)
{
    static const QMimeDatabase mimes;
    return mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toLatin1();
}

QByteArray header(MHD_Connection* connection, const char* name)
{
    return QByteArray(MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name));
}

// The event stream: blocks its connection's own thread until there is something to say.
struct EventStream {
    State* state;
    State::Request* request;
};

ssize_t streamEvents(void* context, uint64_t, char* buffer, size_t max)
{
    auto* stream = static_cast<EventStream*>(context);
    State& state = *stream->state;
    State::Request& request = *stream->request;
    std::unique_lock lock(state.mutex);
    if (request.closedSent)
        return MHD_CONTENT_READER_END_OF_STREAM;
    const auto due = Clock::now() + KeepAlive;
    QByteArray out;
    for (;;) {
        if (state.stopping)
            return MHD_CONTENT_READER_END_WITH_ERROR;
        const auto site = state.sites.constFind(request.site);
        if (site == state.sites.cend() || site->closed) {
            out = "event: closed\ndata: \n\n";
            request.closedSent = true;
            break;
        }
        if (site->generation != request.sent) {
            request.sent = site->generation;
            const PreviewServer::Text text = state.texts.value(site->textKey);
            out = "data: " +
                  QJsonDocument(QJsonObject{{QStringLiteral("v"), qint64(site->generation)},
                                            {QStringLiteral("t"), text.title}})
                      .toJson(QJsonDocument::Compact) +
                  "\n\n";
            break;
        }
        if (state.changed.wait_until(lock, due) == std::cv_status::timeout) {
            out = ":\n\n";
            break;
        }
    }
    if (size_t(out.size()) > max)
        return MHD_CONTENT_READER_END_WITH_ERROR;
    std::memcpy(buffer, out.constData(), size_t(out.size()));
    return ssize_t(out.size());
}

void freeStream(void* context)
{
    delete static_cast<EventStream*>(context);
}

QByteArray shellPage(const State::Site& site)
{
    const QString page = u'/' + QString::fromLatin1(QUrl::toPercentEncoding(site.rules.name, "/"));
    return "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"UTF-8\"><title>" +
           htmlAttribute(site.rules.name) + "</title><style>" + ShellStyle +
           "</style></head><body data-page=\"" + htmlAttribute(page) + "\" data-events=\"" +
           preview::EventsPath + "\" data-name=\"" + htmlAttribute(site.rules.name) +
           "\" data-title=\"" + ClosedTitle + "\" data-closed=\"" + ClosedText + "\"><script>" +
           ShellScript + "</script></body></html>\n";
}

QByteArray loginPage()
{
    return QByteArray("<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"UTF-8\"><title>") +
           ClosedTitle + "</title></head><body data-next=\"" + preview::ShellPath + "\"><script>" +
           LoginScript + "</script></body></html>\n";
}

} // namespace

MHD_Result State::answer(MHD_Connection* connection, const char* method, size_t* uploadSize,
                         void** requestContext)
{
    auto* request = static_cast<Request*>(*requestContext);
    if (!request)
        return MHD_NO;
    {
        std::lock_guard lock(mutex);
        if (request->connection)
            request->connection->waiting = false;
    }
    (void)uploadSize;

    preview::Request asked;
    asked.method = method;
    asked.target = request->target;
    asked.host = header(connection, "Host");
    asked.cookie = header(connection, "Cookie");
    asked.fetchSite = header(connection, "Sec-Fetch-Site").toLower();
    asked.fetchDest = header(connection, "Sec-Fetch-Dest").toLower();
    const QByteArray length = header(connection, "Content-Length").trimmed();
    asked.hasBody =
        !header(connection, "Transfer-Encoding").isEmpty() || (!length.isEmpty() && length != "0");

    std::unique_lock lock(mutex);
    const preview::Decision decision = preview::Decide(asked, rulesOf());
    request->site = decision.site;
    const auto site = sites.find(decision.site);
    switch (decision.answer) {
    case preview::Answer::Refused:
        lock.unlock();
        return sendRefusal(connection, decision.status);
    case preview::Answer::Login: {
        site->rules.loginKey.clear(); // once only
        const QByteArray cookie = QByteArray(preview::CookieName) + '=' + site->rules.session +
                                  "; Path=/; HttpOnly; SameSite=Strict";
        lock.unlock();
        return sendBytes(connection, 200, loginPage(), "text/html; charset=UTF-8",
                         {{"Set-Cookie", cookie},
                          {"Referrer-Policy", "no-referrer"},
                          {"Content-Security-Policy",
                           "default-src 'none'; script-src " + sourceHash(LoginScript) +
                               "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"}});
    }
    case preview::Answer::Shell: {
        const QByteArray page = shellPage(*site);
        lock.unlock();
        return sendBytes(connection, 200, page, "text/html; charset=UTF-8",
                         {{"Content-Security-Policy",
                           "default-src 'none'; script-src " + sourceHash(ShellScript) +
                               "; style-src " + sourceHash(ShellStyle) +
                               "; frame-src 'self'; connect-src 'self'; base-uri 'none'; "
                               "form-action 'none'; frame-ancestors 'none'"},
                          {"Cross-Origin-Opener-Policy", "same-origin"}});
    }
    case preview::Answer::Events: {
        lock.unlock();
        MHD_Response* response = MHD_create_response_from_callback(
            MHD_SIZE_UNKNOWN, 1024, &streamEvents, new EventStream{this, request}, &freeStream);
        return send(connection, 200, response, "text/event-stream");
    }
    case preview::Answer::Page: {
        const Text text = texts.value(site->textKey);
        lock.unlock();
        // Shown whatever its name says (page.php, page.asp, a name without an extension).
        return sendBytes(connection, 200, text.bytes, "text/html; charset=" + text.charset,
                         {{"Content-Security-Policy", "frame-ancestors 'self'"}});
    }
    case preview::Answer::File:
        break;
    }
    // An open document's unsaved text, else the file by its descriptor.
    const auto open = texts.constFind(decision.file);
    QByteArray type = typeFromName(decision.file);
    // A file that is not a page, shown in a frame, gets an origin of its own (as a file://
    // page would): the page that framed it cannot read it through the frame.
    const QByteArray policy = type == "text/html" || type == "application/xhtml+xml"
                                  ? QByteArray("frame-ancestors 'self'")
                                  : QByteArray("sandbox; frame-ancestors 'self'");
    if (open != texts.cend()) {
        const Text text = *open;
        lock.unlock();
        if (type.startsWith("text/"))
            type += "; charset=" + text.charset;
        return sendBytes(connection, 200, text.bytes, type, {{"Content-Security-Policy", policy}});
    }
    lock.unlock();
    // Not a link at its last step (the path is canonical), and a FIFO does not block the open.
    const int fd = ::open(QFile::encodeName(decision.file).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat info {
    };
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return sendRefusal(connection, 404);
    }
    MHD_Response* response = MHD_create_response_from_fd64(uint64_t(info.st_size), fd);
    if (!response) {
        ::close(fd);
        return MHD_NO;
    }
    MHD_add_response_header(response, "Content-Security-Policy", policy.constData());
    return send(connection, 200, response, type);
}

void State::reap()
{
    std::unique_lock lock(mutex);
    while (!stopping) {
        changed.wait_for(lock, std::chrono::seconds(1));
        const auto now = Clock::now();
        for (Connection* c : std::as_const(connections)) {
            if (c->waiting && now - c->since > std::chrono::seconds(HeaderSeconds))
                ::shutdown(c->fd, SHUT_RDWR); // libmicrohttpd closes it
        }
    }
}

void State::stop()
{
    if (!daemon)
        return;
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    MHD_stop_daemon(daemon);
    daemon = nullptr;
    if (reaper.joinable())
        reaper.join();
}

PreviewServer::PreviewServer() : m_state(std::make_unique<State>()) {}

PreviewServer::~PreviewServer()
{
    m_state->stop();
}

quint16 PreviewServer::port() const
{
    return m_state->port;
}

bool PreviewServer::start()
{
    State& state = *m_state;
    if (state.daemon)
        return true;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;

    const MHD_AcceptPolicyCallback accept = [](void* context, const sockaddr* peer,
                                               socklen_t length) {
        auto* s = static_cast<State*>(context);
        return peerIsThisUser(peer, length, s->port) ? MHD_YES : MHD_NO;
    };
    const MHD_AccessHandlerCallback handle = [](void* context, MHD_Connection* connection,
                                                const char*, const char* method, const char*,
                                                const char*, size_t* uploadSize,
                                                void** requestContext) {
        return static_cast<State*>(context)->answer(connection, method, uploadSize, requestContext);
    };
    using UriLogger = void* (*)(void*, const char*, MHD_Connection*);
    const UriLogger uriLogger = [](void* context, const char* uri,
                                   MHD_Connection* connection) -> void* {
        auto* s = static_cast<State*>(context);
        auto* request = new State::Request{QByteArray(uri), nullptr, 0, 0, false};
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        if (info)
            request->connection = static_cast<State::Connection*>(info->socket_context);
        (void)s;
        return request;
    };
    const MHD_RequestCompletedCallback completed =
        [](void* context, MHD_Connection*, void** requestContext, MHD_RequestTerminationCode) {
            auto* s = static_cast<State*>(context);
            auto* request = static_cast<State::Request*>(*requestContext);
            if (!request)
                return;
            {
                std::lock_guard lock(s->mutex);
                if (request->connection) {
                    request->connection->waiting = true; // for the next request on it
                    request->connection->since = Clock::now();
                }
            }
            delete request;
            *requestContext = nullptr;
        };
    const MHD_NotifyConnectionCallback notify = [](void* context, MHD_Connection* connection,
                                                   void** socketContext,
                                                   MHD_ConnectionNotificationCode code) {
        auto* s = static_cast<State*>(context);
        std::lock_guard lock(s->mutex);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            auto* c = new State::Connection{info ? int(info->connect_fd) : -1, Clock::now(), true};
            s->connections.append(c);
            *socketContext = c;
        } else {
            auto* c = static_cast<State::Connection*>(*socketContext);
            s->connections.removeOne(c);
            delete c;
            *socketContext = nullptr;
        }
    };

    state.daemon = MHD_start_daemon(
        MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL, 0, accept,
        &state, handle, &state, MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_CONNECTION_LIMIT,
        unsigned(MaxConnections), MHD_OPTION_CONNECTION_TIMEOUT, unsigned(IdleSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(ConnectionMemory),
        MHD_OPTION_LISTEN_BACKLOG_SIZE, 16u, MHD_OPTION_THREAD_STACK_SIZE, size_t(256 * 1024),
        MHD_OPTION_URI_LOG_CALLBACK, uriLogger, &state, MHD_OPTION_NOTIFY_COMPLETED, completed,
        &state, MHD_OPTION_NOTIFY_CONNECTION, notify, &state, MHD_OPTION_END);
    if (!state.daemon)
        return false;
    const MHD_DaemonInfo* info = MHD_get_daemon_info(state.daemon, MHD_DAEMON_INFO_BIND_PORT);
    state.port = info ? info->port : 0;
    if (state.port == 0) {
        state.stop();
        return false;
    }
    state.stopping = false;
    state.reaper = std::thread([&state] { state.reap(); });
    return true;
}

QByteArray PreviewServer::addSite(int id, const QString& folder, const QString& name,
                                  const QString& page, const QString& textKey)
{
    State::Site site;
    site.rules.id = id;
    site.rules.host = "p" + randomHex(4) + ".localhost:" + QByteArray::number(m_state->port);
    site.rules.folder = folder;
    site.rules.name = name;
    site.rules.page = page;
    site.rules.session = randomHex(16);
    site.textKey = textKey;
    std::lock_guard lock(m_state->mutex);
    m_state->sites.insert(id, site);
    return site.rules.host;
}

QByteArray PreviewServer::newLoginKey(int id)
{
    std::lock_guard lock(m_state->mutex);
    const auto site = m_state->sites.find(id);
    if (site == m_state->sites.end())
        return {};
    site->rules.loginKey = randomHex(16);
    return site->rules.loginKey;
}

void PreviewServer::closeSite(int id)
{
    {
        std::lock_guard lock(m_state->mutex);
        const auto site = m_state->sites.find(id);
        if (site != m_state->sites.end())
            site->closed = true;
    }
    m_state->changed.notify_all();
}

void PreviewServer::setText(const QString& key, const Text& text)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->texts.insert(key, text);
        for (State::Site& site : m_state->sites) {
            if (site.textKey == key ||
                (!site.rules.folder.isEmpty() && key.startsWith(site.rules.folder + u'/')))
                ++site.generation;
        }
    }
    m_state->changed.notify_all();
}

void PreviewServer::dropText(const QString& key)
{
    std::lock_guard lock(m_state->mutex);
    m_state->texts.remove(key);
}
