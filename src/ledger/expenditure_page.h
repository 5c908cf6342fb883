/*
 * An EntryPage fixed to the expenditure class; the constructor only passes that class on and sets
 * the page's object name.
 */
#pragma once

#include "entry_page.h"

namespace ledger {

// The expenditure page, "支 出".
class ExpenditurePage final : public EntryPage
{
    Q_OBJECT
public:
    explicit ExpenditurePage(const widgets::PageContext &context, QWidget *parent = nullptr)
        : EntryPage(store::EntryClass::Expenditure, context, parent)
    {
        setObjectName(QStringLiteral("Tf_zhichu"));
    }
};

} // namespace ledger
