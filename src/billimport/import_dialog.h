#pragma once

#include "bill_record.h"
#include "import_plan.h"
#include "widgets/page_context.h"

#include <QDialog>
#include <exception>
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
    // reason and the preview stays as it was. Trades whose payment method has no
    // learned account go to the account named after the app; when the book has none,
    // the user is asked whether to create it (else they go to the first account, as
    // the preview says). True when the bill was read. Never throws: every failure is
    // shown through the messages.
    bool openBill(const QString &path);
    // Books the ticked rows; true when they were booked. Never throws.
    bool importTicked();

    ImportModel *model() const { return m_model; }

private:
    void showMissing();
    void fillSetAllMenus();
    // Reads the book's choices again, keeping the rows as they are.
    void reloadBooks();
    // An unexpected failure of a step, said in the program's words; the engine's or
    // the system's own text waits behind "详细信息".
    void reportFailure(const QString &step, std::exception_ptr error);

    widgets::PageContext m_context;
    std::unique_ptr<BookContext> m_books;
    BillSource m_source = BillSource::Alipay;
    ImportModel *m_model = nullptr;
    QLabel *m_billInfo = nullptr;
    QLabel *m_missingLabel = nullptr;
    QTableView *m_billGrid = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_setAllButtons[3] = {}; // category, account, member
};

} // namespace billimport
