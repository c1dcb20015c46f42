#pragma once

#include "find/blanks.h"

#include <QAbstractTableModel>
#include <QList>
#include <QWidget>

class QInputMethodEvent;
class QLineEdit;
class QTreeView;
class QLabel;

namespace rd::find {

class Finder;
struct Phrase;

// The rows of the find window: where each match lives and its text.
class MatchModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    void set(const std::vector<Phrase>* phrases, QList<int> order);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const Phrase* phrase(int row) const;

private:
    const std::vector<Phrase>* phrases_ = nullptr;
    QList<int> order_;
};

// The find window (window role and object name "search"): a query line over
// the list of matching phrases, and the fill-in row for a phrase with blanks.
// It takes the keyboard, unlike the panel, and closes on Esc or when it loses
// the focus.
class FindForm final : public QWidget {
    Q_OBJECT
public:
    explicit FindForm(Finder& finder);

    // Makes the native window and everything a first show would, hidden.
    void prepare();
    // Shows the window centred on the monitor under the point (screen
    // pixels), with an empty query and the focus in it.
    void present(QPoint pointer);

    // What the agent does, also for tests.
    void setQuery(const QString& text);
    QString query() const;
    // What the list is searched for: the query with the composition that an
    // input method shows in it (its preedit) at the cursor.
    QString searched() const;
    int matchCount() const;
    // The chosen row's phrase text and place ("3-12"); empty without one.
    QString chosenText() const;
    QString chosenPlace() const;
    void moveChoice(int delta);
    // Enter: sends the chosen phrase, or opens the fill-in row when it has
    // blanks; in the fill-in row sends the filled text.
    void enter();
    // Esc: back to the list from the fill-in row, else closes.
    void escape();

    bool filling() const { return filling_; }
    QList<QLineEdit*> fields() const { return fields_; }
    QLineEdit* queryLine() const { return query_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void refresh();
    bool inputMethod(QInputMethodEvent* event);
    void openFill(const QString& text);
    void closeFill();
    void layoutFill();

    Finder& finder_;
    QLineEdit* query_;
    QTreeView* list_;
    MatchModel model_;
    QWidget* fill_;
    QLabel* hint_;
    QList<QLineEdit*> fields_;
    QList<QWidget*> fillWidgets_;
    QList<Piece> pieces_;
    QString fillText_;
    QString preedit_;
    bool filling_ = false;
    bool wasActive_ = false;
};

} // namespace rd::find
