#pragma once

#include "start_page.h"

#include "widgets/page_context.h"

class QWidget;

namespace shell {

// What every page receives: the connection, the message service, the clock and
// the frame's services.
using PageContext = widgets::PageContext;

// A new instance of the page, child of parent; nullptr for a page this build does
// not have yet. Throws whatever the page's creation throws.
QWidget *createPage(PageId page, const PageContext &context, QWidget *parent);

} // namespace shell
