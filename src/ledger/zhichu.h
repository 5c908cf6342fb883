#pragma once

#include "entry_page.h"

namespace ledger {

// The expenditure page, "支 出".
class Tf_zhichu final : public EntryPage
{
    Q_OBJECT
public:
    explicit Tf_zhichu(const widgets::PageContext &context, QWidget *parent = nullptr)
        : EntryPage(QStringLiteral("Z"), context, parent)
    {
        setObjectName(QStringLiteral("Tf_zhichu"));
    }
};

} // namespace ledger
