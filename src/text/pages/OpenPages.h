// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>

namespace pages
{

class PageModel;

// The program's open pages, with or without a window: a feature that needs every page's
// unsaved text (a site-wide search, a page checker) reads them here, and hears of new ones.
class OpenPages : public QObject
{
    Q_OBJECT
public:
    // In the order they were opened.
    const QList<PageModel*>& list() const { return m_pages; }
    // Lists the page until it is destroyed, and tells of it.
    void add(PageModel* page);

signals:
    // A page was opened; its window, if it has one, may not exist yet.
    void pageAdded(pages::PageModel* page);

private:
    QList<PageModel*> m_pages;
};

} // namespace pages
