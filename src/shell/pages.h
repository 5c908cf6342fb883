#pragma once

#include "start_page.h"

class QWidget;

namespace store {
class Clock;
class Tx_Data;
} // namespace store
namespace widgets {
class MessageService;
}

namespace shell {

// What every page receives: the data module, the message service and the clock.
struct PageContext
{
    store::Tx_Data &data;
    widgets::MessageService &messages;
    const store::Clock &clock;
};

// A new instance of the page, child of parent; nullptr for a page this build does
// not have yet. Throws whatever the page's creation throws.
QWidget *createPage(PageId page, const PageContext &context, QWidget *parent);

} // namespace shell
