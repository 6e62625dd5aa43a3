// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Main.h"

#include "app/frmMain.h"
#include "documents/DocumentFonts.h"
#include "frame/Module1.h"
#include "platform/Files.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

QString CommandLineText(const QByteArrayList& arguments)
{
    return platform::DecodeFileName(arguments.mid(1).join(' '));
}

int Main(QApplication& app, const QByteArrayList& arguments)
{
    // Qt's own texts (file dialog, context menus) in Japanese like the rest of the program.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    // Without a Japanese fixed-width face the columns of a page no longer line up.
    if (documents::PickDocumentFamily(QFontDatabase::families()).isEmpty())
        std::fprintf(stderr, "%s\n", documents::MissingFontAdvice.toLocal8Bit().constData());

    Module1 module;
    frmMain main(module, CommandLineText(arguments));
    main.MDIForm_Load();
    main.show();
    return app.exec();
}
