// SPDX-License-Identifier: GPL-3.0-or-later
// Replace All end to end: the search dialog's command on a document window, on a page of
// 120,000 characters with 40,000 matches and on twice that page.
#include "BenchSupport.h"
#include "core/tools/SearchReplace.h"
#include "gui/app/frmMain.h"
#include "gui/documents/ActiveText.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/Module1.h"
#include "gui/tools/frmSearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr int Runs = 21;

// Japanese prose in lines of 60 characters, a comma in every third place: 2,000 lines with 20
// matches each, 120,000 characters.
QString makePage()
{
    const QStringList words{QStringLiteral("文字"), QStringLiteral("検索"), QStringLiteral("置換"),
                            QStringLiteral("表示"), QStringLiteral("頁面")};
    QString page;
    page.reserve(120000);
    for (int line = 0; page.size() < 120000; ++line) {
        for (int i = 0; i < 19; ++i)
            page += words.at((line + i) % words.size()) + u'、';
        page += QStringLiteral("、\r\n");
    }
    return page;
}

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

const QString Find = QStringLiteral("、");
const QString Replacement = QStringLiteral("，");

struct Case {
    Case(const char* caseName, const QString& casePage) : name(caseName), page(casePage) {}
    const char* name;
    QString page;
    frmDocument* doc = nullptr;
    std::vector<double> total, read, compute, assign;
};

// One press of すべて置換 on the case's document, and the same steps one by one to see where
// the time goes.
void runOnce(frmMain& main, Case& c)
{
    TextArea area(c.doc->txtText);
    area.initText(c.page);
    main.mdiArea()->setActiveSubWindow(documents::ChildWindowOf(c.doc));
    tools::SearchCommand(main);
    frmSearch* dialog = tools::OpenSearchDialog(main);
    dialog->txtKensaku->setText(Find);
    dialog->txtOkikae->setText(Replacement);
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    dialog->CmdSubete_Click();
    c.total.push_back(timer.nsecsElapsed() / 1e6);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    area.initText(c.page);
    QApplication::processEvents();
    timer.restart();
    const QString text = area.text();
    c.read.push_back(timer.nsecsElapsed() / 1e6);
    timer.restart();
    const QString result = *tools::ReplaceAll(text, Find, Replacement);
    c.compute.push_back(timer.nsecsElapsed() / 1e6);
    timer.restart();
    area.setText(result);
    c.assign.push_back(timer.nsecsElapsed() / 1e6);
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment environment;
    QApplication app(argc, argv);

    Module1 module;
    frmMain main(module, QString());
    main.resize(1024, 768);
    main.show();

    const QString page = makePage();
    Case cases[] = {{"page", page}, {"twice", page + page}};
    for (Case& c : cases)
        c.doc = documents::CreateDocumentWindow(main, documents::UntitledName, c.page);
    // Interleaved, so that both sizes see the same machine.
    for (int i = 0; i < Runs; ++i) {
        for (Case& c : cases)
            runOnce(main, c);
    }
    for (const Case& c : cases) {
        std::printf("%-5s %7lld characters, %6lld matches: median %.2f ms of %d runs "
                    "(read %.2f, compute %.2f, assign %.2f)\n",
                    c.name, static_cast<long long>(c.page.size()),
                    static_cast<long long>(c.page.count(Find)), median(c.total), Runs,
                    median(c.read), median(c.compute), median(c.assign));
    }
    std::printf("ratio twice/page: %.2f\n", median(cases[1].total) / median(cases[0].total));
    // Closing would ask whether to save the changed pages.
    for (Case& c : cases)
        delete documents::ChildWindowOf(c.doc);
    return 0;
}
