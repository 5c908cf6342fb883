#pragma once

#include "entry_page.h"

namespace ledger {

// The income page, "收 入".
class IncomePage final : public EntryPage
{
    Q_OBJECT
public:
    explicit IncomePage(const widgets::PageContext &context, QWidget *parent = nullptr)
        : EntryPage(store::EntryClass::Income, context, parent)
    {
        setObjectName(QStringLiteral("Tf_shouru"));
    }
};

} // namespace ledger
