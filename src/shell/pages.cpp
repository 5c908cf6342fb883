#include "pages.h"

#include "wannianli.h"

namespace shell {

QWidget *createPage(PageId page, const PageContext &, QWidget *parent)
{
    switch (page) {
    case PageId::Calendar:
        return new calendar::Tf_wannianli(parent);
    default:
        return nullptr;
    }
}

} // namespace shell
