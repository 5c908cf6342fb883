#pragma once

#include "bill_record.h"
#include "import_plan.h"
#include "widgets/page_context.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableView;

namespace billimport {

class ImportModel;

// The bill import: pick an Alipay or WeChat bill, check the preview, choose what
// the rules left open, and book the ticked trades at once.
class BillImportDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillImportDialog)
public:
    BillImportDialog(const widgets::PageContext &context, QWidget *parent = nullptr);
    ~BillImportDialog() override;

    // Asks for the bill file; a file dialog unless a test hands in another chooser.
    std::function<QString()> chooseFile;

    // Reads a bill into the preview; a bill that cannot be read is refused with its
    // reason and the preview stays as it was. True when the bill was read.
    bool openBill(const QString &path);
    // Books the ticked rows; true when they were booked.
    bool importTicked();

    ImportModel *model() const { return m_model; }

private:
    void showMissing();

    widgets::PageContext m_context;
    std::unique_ptr<BookContext> m_books;
    BillSource m_source = BillSource::Alipay;
    ImportModel *m_model = nullptr;
    QLabel *m_billInfo = nullptr;
    QLabel *m_missingLabel = nullptr;
    QTableView *m_billGrid = nullptr;
    QPushButton *m_importButton = nullptr;
};

} // namespace billimport
