#pragma once

#include <QWidget>

namespace store {
class Connection;
}
namespace widgets {
class MessageService;
}

// A page-like window with an entry grid (footer, row numbers, lookup and date
// columns) and a chart tab, for looking at the widgets on screen.
QWidget *makeDemoPage(store::Connection &db, widgets::MessageService &messages);
