// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/CommandLine.h"

#include "core/platform/Files.h"

#include <QCommandLineParser>
#include <QLocale>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace
{

struct Texts {
    const char* usage;
    const char* version;
    const char* unknownOption; // %1: the option as given
    const char* noValue;       // %1: the option, %2: the word as given
    const char* noDisplay;
    const char* displayUnreachable; // %1: the display's name
};

constexpr Texts English{
    "Usage: quillmere [OPTIONS] [FILE...]\n"
    "Opens each FILE in a document window of its own, in the order given; with no FILE, a new\n"
    "page. When Quillmere already runs on this display, the files open in its main window.\n"
    "\n"
    "Options:\n"
    "  --new-window  start a program of its own, even when one already runs\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "A FILE whose name starts with \"-\" goes after \"--\": quillmere -- -draft.htm\n",
    "Quillmere %1\n"
    "Licence GPL-3.0-or-later: free software, with NO WARRANTY to the extent permitted by law.\n",
    "quillmere: unknown option %1\n",
    "quillmere: %1 takes no value: %2\n",
    "quillmere: no display to open a window on (DISPLAY is not set)\n",
    "quillmere: cannot open a window on display %1\n",
};

constexpr Texts Japanese{
    "使い方: quillmere [オプション] [ファイル…]\n"
    "指定したファイルを、指定した順にそれぞれ別の文書ウィンドウで開きます。ファイルを\n"
    "指定しないときは新しいページを開きます。このディスプレイで Quillmere がすでに\n"
    "起動しているときは、そのメインウィンドウで開きます。\n"
    "\n"
    "オプション:\n"
    "  --new-window  すでに起動していても、ファイルを渡さずに新しく起動する\n"
    "  --help        このヘルプを表示して終了する\n"
    "  --version     バージョン情報を表示して終了する\n"
    "\n"
    "「-」で始まる名前のファイルは「--」の後に書きます: quillmere -- -draft.htm\n",
    "Quillmere バージョン %1\n"
    "ライセンス GPL-3.0-or-later\n"
    "これはフリーソフトウェアです。法律で認められる範囲で、一切の保証はありません。\n",
    "quillmere: 不明なオプションです: %1\n",
    "quillmere: %1 には値を付けられません: %2\n",
    "quillmere: ディスプレイがないため、ウィンドウを開けません（DISPLAY が設定されていません）\n",
    "quillmere: ディスプレイ %1 に接続できないため、ウィンドウを開けません\n",
};

QString versionNumber()
{
    return QStringLiteral("%1.%2.%3")
        .arg(QUILLMERE_VERSION_MAJOR)
        .arg(QUILLMERE_VERSION_MINOR)
        .arg(QUILLMERE_VERSION_PATCH);
}

// The working folder as the system names it: Qt's currentPath() would turn bytes that are not
// UTF-8 into U+FFFD, and so into the name of another folder.
QByteArray workingFolder()
{
    std::vector<char> buffer(PATH_MAX);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return QByteArray(buffer.data());
}

} // namespace

QString AbsoluteFileName(const QString& name)
{
    if (name.isEmpty())
        return name;
    QString path = name;
    if (!name.startsWith(QLatin1Char('/')))
        path = platform::DecodeFileName(workingFolder()) + QLatin1Char('/') + name;
    // "name/" and "name/." both say that name is a folder.
    const bool folder = path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1String("/."));
    QStringList kept;
    for (const QString& step : path.split(QLatin1Char('/'))) {
        if (!step.isEmpty() && step != QLatin1String("."))
            kept << step;
    }
    QString absolute = QLatin1Char('/') + kept.join(QLatin1Char('/'));
    // ".." is the folder above only as the system follows the links: ask it for that folder.
    if (kept.contains(QLatin1String(".."))) {
        const bool last = kept.constLast() == QLatin1String("..");
        const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
        const QString folderPart = last ? absolute : absolute.left(slash);
        const QString rest = last ? QString() : absolute.mid(slash);
        if (const std::optional<QByteArray> bytes = platform::EncodeFileName(folderPart)) {
            if (char* real = ::realpath(bytes->constData(), nullptr)) {
                const QString resolved = platform::DecodeFileName(real);
                std::free(real);
                absolute =
                    (resolved == QLatin1String("/") && !rest.isEmpty()) ? rest : resolved + rest;
            }
        }
    }
    if (folder && !kept.isEmpty() && !absolute.endsWith(QLatin1Char('/')))
        absolute += QLatin1Char('/');
    return absolute;
}

bool UserReadsJapanese()
{
    // Qt reads the variables in the order of POSIX and gettext.
    const QLocale system = QLocale::system();
    if (system.name() == QLatin1String("C"))
        return false;
    const QStringList languages = system.uiLanguages();
    return !languages.isEmpty() && languages.constFirst().startsWith(QLatin1String("ja"));
}

QString NoDisplayText(bool japanese, const QByteArray& display)
{
    const Texts& texts = japanese ? Japanese : English;
    if (display.isEmpty())
        return QString::fromUtf8(texts.noDisplay);
    return QString::fromUtf8(texts.displayUnreachable).arg(QString::fromLocal8Bit(display));
}

CommandLine ParseCommandLine(const QByteArrayList& arguments, bool japanese)
{
    const Texts& texts = japanese ? Japanese : English;
    QStringList words;
    for (const QByteArray& argument : arguments)
        words << platform::DecodeFileName(argument);
    if (words.isEmpty())
        words << QStringLiteral("quillmere");

    QCommandLineParser parser;
    const QCommandLineOption help(QStringLiteral("help"));
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption newWindow(QStringLiteral("new-window"));
    parser.addOptions({help, version, newWindow});
    QStringList known;
    for (const QCommandLineOption& option : {help, version, newWindow})
        known << QStringLiteral("--") + option.names().constFirst();

    CommandLine line;
    if (!parser.parse(words)) {
        line.run = false;
        line.exitCode = 2;
        if (!parser.unknownOptionNames().isEmpty()) {
            // The word as the user wrote it: "-dash.htm", not the letter "d" Qt reports.
            QString given;
            for (const QString& word : words.mid(1)) {
                if (word == QLatin1String("--"))
                    break;
                if (word.startsWith(QLatin1Char('-')) && word != QLatin1String("-") &&
                    !known.contains(word)) {
                    given = word;
                    break;
                }
            }
            line.err = QString::fromUtf8(texts.unknownOption).arg(given);
        } else {
            // Qt's only other complaint is a value given to an option that takes none.
            QString given;
            QString option;
            for (const QString& word : words.mid(1)) {
                if (word == QLatin1String("--"))
                    break;
                const QString name = word.section(QLatin1Char('='), 0, 0);
                if (word.contains(QLatin1Char('=')) && known.contains(name)) {
                    given = word;
                    option = name;
                    break;
                }
            }
            line.err = given.isEmpty()
                           ? QStringLiteral("quillmere: ") + parser.errorText() + QLatin1Char('\n')
                           : QString::fromUtf8(texts.noValue).arg(option, given);
        }
        line.err += QString::fromUtf8(texts.usage);
        return line;
    }
    if (parser.isSet(help)) {
        line.run = false;
        line.out = QString::fromUtf8(texts.usage);
        return line;
    }
    if (parser.isSet(version)) {
        line.run = false;
        line.out = QString::fromUtf8(texts.version).arg(versionNumber());
        return line;
    }
    line.newWindow = parser.isSet(newWindow);
    for (const QString& name : parser.positionalArguments()) {
        // An empty word names no file, as an empty command line never did.
        if (!name.isEmpty())
            line.files << AbsoluteFileName(name);
    }
    return line;
}
