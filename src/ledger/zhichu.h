#pragma once

#include "entry_page.h"

namespace ledger {

// The expenditure page, "支 出".
class Tf_zhichu final : public EntryPage
{
    Q_OBJECT
public:
    Tf_zhichu(store::Connection &db, widgets::MessageService &messages, const store::Clock &clock,
              QWidget *parent = nullptr)
        : EntryPage(QStringLiteral("Z"), db, messages, clock, parent)
    {
        setObjectName(QStringLiteral("Tf_zhichu"));
    }
};

} // namespace ledger
