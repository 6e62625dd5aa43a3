// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What the live preview's server answers to a request, decided without any socket: the rules
// that keep other users, other pages and other sites out. Each previewed page has a host name
// of its own (its own origin), a session secret the browser holds in a cookie, and a one-time
// key that the page the desktop's opener gets trades for that cookie.
namespace preview
{

// The paths of the server's own pages; a name that starts with a dot is never a file.
inline constexpr char ShellPath[] = "/.quillmere/preview";
inline constexpr char EventsPath[] = "/.quillmere/events";
inline constexpr char LoginPath[] = "/.quillmere/login";
inline constexpr char CookieName[] = "quillmere";

struct Site {
    int id = 0;
    QByteArray host;     // "label.localhost:port", in small letters
    QString folder;      // the page's folder, canonical; empty for a page never saved
    QString name;        // the page's file name, as its address names it
    QString page;        // the page's canonical path; empty for a page never saved
    QByteArray session;  // the cookie's value
    QByteArray loginKey; // empty once used
};

struct Request {
    QByteArray method;
    QByteArray target; // as sent: path and query
    QByteArray host;
    QByteArray cookie; // the whole Cookie header
    QByteArray fetchSite;
    QByteArray fetchDest;
    bool hasBody = false; // a Content-Length other than 0, or a Transfer-Encoding
};

enum class Answer {
    Refused, // status and nothing else
    Login,   // the cookie is set and the browser goes on to the shell
    Shell,   // the frame that shows the page and follows it
    Events,  // change notices
    Page,    // the previewed page itself
    File,    // a file of the page's folder (or its unsaved text when it is open)
};

struct Decision {
    Answer answer = Answer::Refused;
    int status = 404;
    int site = 0; // the Site's id, for every answer but Refused
    QString file; // File: its canonical path, inside the folder
};

// sites: every open preview. Reads the file system only to resolve a File.
Decision Decide(const Request& request, const QList<Site>& sites);

// True when every segment of path (relative, '/' between) is a name that may be served.
bool IsServableName(const QString& relativePath);

// Comparing secrets in a time that does not depend on where they differ.
bool SameSecret(const QByteArray& a, const QByteArray& b);

} // namespace preview
