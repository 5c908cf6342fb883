#pragma once

#include <QDate>
#include <QString>

// A new database holding what a household books in fourteen months up to `today`:
// salary and small daily spending on five accounts, a monthly rent, two loans and
// a few transfers each month. The same seed gives the same data.
void createHousehold(const QString &path, const QString &password, const QDate &today);
