#pragma once

#include "trash_store.h"
#include "widgets/page_context.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace trash {

// 回收站: the deleted batches, newest first, with when, by whom, what and the amount;
// 恢复 puts the chosen one back, 彻底删除 and 清空回收站 remove for good after asking.
class TrashDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrashDialog)
public:
    TrashDialog(const widgets::PageContext &context, QWidget *parent = nullptr);
    ~TrashDialog() override;

    // Whether anything was put back while it was open: the page that opened it reads
    // its rows again.
    bool restoredAny() const { return m_restoredAny; }

private:
    void reload();
    std::optional<Batch> chosen() const;
    void restoreChosen();
    void purgeChosen();
    void purgeEverything();
    void updateButtons();

    widgets::PageContext m_context;
    QVector<Batch> m_batches;
    QTableWidget *m_list = nullptr;
    QPushButton *m_restoreButton = nullptr;
    QPushButton *m_purgeButton = nullptr;
    QPushButton *m_emptyButton = nullptr;
    bool m_restoredAny = false;
};

} // namespace trash
