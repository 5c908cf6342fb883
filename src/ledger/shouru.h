/*
 * Declares the income page: an EntryPage built with the code "S" from separately passed services,
 * under a fixed object name.
 */
#pragma once

#include "entry_page.h"

namespace ledger {

// The income page, "收 入".
class Tf_shouru final : public EntryPage
{
    Q_OBJECT
public:
    Tf_shouru(store::Connection &db, widgets::MessageService &messages, const store::Clock &clock,
              QWidget *parent = nullptr)
        : EntryPage(QStringLiteral("S"), db, messages, clock, parent)
    {
        setObjectName(QStringLiteral("Tf_shouru"));
    }
};

} // namespace ledger
