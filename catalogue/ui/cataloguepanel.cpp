/*
 * Ties the cascade store's two tables to their grid views and to the detail labels. Each grid's
 * current row follows its table, and each table follows the grid when the user moves it.
 * m_following keeps these two directions from feeding back into each other. Value edits go from
 * the tree model's callback to commitValue, which checks the value, writes the cell and lets the
 * store apply it. m_committing holds the property view still while the store moves the table's
 * current row. New cascades come from a dialog given later through setNewCascadeDialog.
 */
#include "catalogue/ui/cataloguepanel.h"

#include "base/error.h"
#include "base/messages.h"
#include "base/ui/toolaction.h"
#include "catalogue/cascadestore.h"
#include "catalogue/catalogueview.h"
#include "catalogue/colortext.h"
#include "catalogue/memtablemodel.h"
#include "catalogue/propertytable.h"
#include "catalogue/propertytreemodel.h"
#include "catalogue/ui/newcascadedialog.h"

#include <QAction>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>

namespace rastrel {

namespace {

// The value editor takes no more characters than a property value holds, so nothing typed is
// cut off silently.
class PropertyValueDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only a line edit gets the limit, and the limit is the FieldValue column width, 20
        // characters.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(propertyTableColumns()[FieldValue].width);
        return editor;
    }
};

} // namespace

CataloguePanel::CataloguePanel(const QString &exeFolder, CatalogueView &view, QWidget *parent)
    : QObject(parent)
    , m_view(view)
    , m_store(std::make_unique<CascadeStore>(exeFolder, view))
{
    // The widgets must exist before the models and connections below attach to them.
    buildWidgets(parent);
    m_newCascadeAction = makeToolAction(
        this, QStringLiteral("ToolButton1"), QStringLiteral("Create a new Cascade"), {QKeySequence::New});
    connect(m_newCascadeAction, &QAction::triggered, this, [this] {
        guarded(m_view.messages(), [this] {
            // Until a dialog has been set, the action does nothing.
            if (m_newCascadeDialog)
                createCascadeInteractively(*m_newCascadeDialog);
        });
    });
    m_cascades = new MemTableModel(m_store->cascadeList(), {0}, this);
    m_properties = new PropertyTreeModel(
        m_store->propertyTable(), [this](int row, const QString &value) { commitValue(row, value); }, this);

    QTableView *list = m_cascadeListView;
    // The swatch is redrawn from the store's colour for that cascade each time decorations are
    // refreshed, and the colour is resolved against the grid's palette.
    m_cascades->setDecoration([this](int row) {
        QPixmap swatch(10, 10);
        swatch.fill(toQColor(m_store->colorOf(m_store->cascadeList().text(row, 0)), m_cascadeListView->palette()));
        return QVariant(QIcon(swatch));
    });
    list->setModel(m_cascades);
    // The selected cascade looks the same whether or not the list has the focus.
    list->setStyleSheet(QStringLiteral("QTableView::item:selected { background: #A6CAF0; color: black; }"));
    // A move the user makes in the grid becomes the list's current row; moves the panel makes
    // itself are skipped, so they are not written back.
    connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (!m_following && current.isValid())
            m_store->cascadeList().setCurrentRow(current.row());
    });
    // A new current cascade first moves the grid, then has the store select that cascade.
    connect(&m_store->cascadeList(), &MemTable::currentRowChanged, this, [this] {
        showCurrentCascade();
        guarded(m_view.messages(), [this] { m_store->selectCurrentCascade(); });
    });
    // After a reset the grid only follows; the store is not asked to select anything.
    connect(&m_store->cascadeList(), &MemTable::tableReset, this, [this] { showCurrentCascade(); });

    QTreeView *properties = m_propertyView;
    properties->setModel(m_properties);
    // AnyKeyPressed lets typing on a selected value start editing it.
    properties->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    properties->setItemDelegateForColumn(PropertyTreeModel::ValueColumn, new PropertyValueDelegate(properties));
    // Every property name shows whole; the values take the rest.
    properties->header()->setSectionResizeMode(PropertyTreeModel::NameColumn, QHeaderView::ResizeToContents);
    properties->header()->setStretchLastSection(true);
    properties->expandAll();
    // A model reset collapses the tree, so it is expanded again after each regroup.
    connect(m_properties, &QAbstractItemModel::modelReset, properties, &QTreeView::expandAll);
    connect(properties->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        // A category index gives -1, so choosing a category header leaves the table's current row
        // as it was.
        const int row = m_properties->tableRow(current);
        if (!m_following && row >= 0)
            m_store->propertyTable().setCurrentRow(row);
    });
    MemTable &table = m_store->propertyTable();
    connect(&table, &MemTable::currentRowChanged, this, [this] { showCurrentProperty(); });
    connect(&table, &MemTable::tableReset, this, [this] { showCurrentProperty(); });
    // A changed cell may belong to the shown row, so the details are refreshed on every cell
    // change.
    connect(&table, &MemTable::cellChanged, this, [this] { showCurrentProperty(); });
    // This fills the detail views once for the table as it stands now.
    showCurrentProperty();
}

CataloguePanel::~CataloguePanel()
{
    // The models follow the store's tables; they go before the tables do.
    delete m_cascades;
    delete m_properties;
}

void CataloguePanel::buildWidgets(QWidget *parent)
{
    m_cascadeListView = new QTableView(parent);
    m_cascadeListView->setObjectName(QStringLiteral("cxGrid1"));
    m_cascadeListView->setFixedHeight(150);
    m_cascadeListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_cascadeListView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_cascadeListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cascadeListView->horizontalHeader()->setStretchLastSection(true);
    m_cascadeListView->verticalHeader()->hide();
    m_cascadeListView->verticalHeader()->setDefaultSectionSize(20);

    m_propertyView = new QTreeView(parent);
    m_propertyView->setObjectName(QStringLiteral("cxGrid2"));
    m_propertyView->setMinimumHeight(120);
    m_propertyView->setAlternatingRowColors(true);

    m_propertyNameLabel = new QLabel(parent);
    m_propertyNameLabel->setObjectName(QStringLiteral("cxDBLabel2"));
    QFont bold = m_propertyNameLabel->font();
    bold.setBold(true);
    m_propertyNameLabel->setFont(bold);
    m_defaultValueLabel = new QLabel(parent);
    m_defaultValueLabel->setObjectName(QStringLiteral("cxDBLabel3"));
    m_hintView = new QPlainTextEdit(parent);
    m_hintView->setObjectName(QStringLiteral("DBMemo1"));
    m_hintView->setReadOnly(true);
}

void CataloguePanel::startUp()
{
    // However start-up ends, the list grid shows the cascade whose properties are loaded.
    struct ShowCurrentAtExit
    {
        CataloguePanel &panel;
        // The destructor runs both on a normal return and when startUp or loadCascadeColors
        // throws.
        ~ShowCurrentAtExit() { panel.showCurrentCascade(); }
    } showCurrent{*this};
    m_store->startUp();
    m_store->loadCascadeColors();
}

void CataloguePanel::showCurrentCascade()
{
    const QModelIndex current = m_cascades->index(m_store->cascadeList().currentRow(), 0);
    // Returning early avoids a selection change, and its signals, when the grid is already on that
    // row.
    if (m_cascadeListView->currentIndex() == current)
        return;
    // With m_following set, the grid's currentRowChanged handler does not write the row back to
    // the table.
    m_following = true;
    m_cascadeListView->selectionModel()->setCurrentIndex(
        current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_cascadeListView->scrollTo(current);
    m_following = false;
}

void CataloguePanel::showCurrentProperty()
{
    const MemTable &table = m_store->propertyTable();
    const int row = table.currentRow();
    const bool valid = row >= 0 && row < table.rowCount();
    m_propertyNameLabel->setText(valid ? table.text(row, FieldName) : QString());
    m_defaultValueLabel->setText(valid ? table.text(row, FieldValueDefault) : QString());
    m_hintView->setPlainText(valid ? table.text(row, FieldHint) : QString());
    // The labels are always refreshed; the view moves only when it is elsewhere and no commit is
    // running.
    if (!valid || m_committing || m_properties->tableRow(m_propertyView->currentIndex()) == row)
        return;
    m_following = true;
    m_propertyView->selectionModel()->setCurrentIndex(
        m_properties->indexOfTableRow(row), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_following = false;
}

void CataloguePanel::commitValue(int tableRow, const QString &value)
{
    guarded(m_view.messages(), [&] {
        // An empty name means no training run, so every edit is allowed then.
        if (!m_cascadeInTraining.isEmpty() && m_store->currentCascadeName() == m_cascadeInTraining)
            throw Error(QStringLiteral("The cascade \"%1\" is being trained. Its properties can be changed once the "
                                       "training has ended.")
                            .arg(m_cascadeInTraining));
        MemTable &table = m_store->propertyTable();
        // The check throws before any cell is written, so a refused value leaves the table
        // unchanged.
        checkPropertyValue(m_store->propertyTable(), tableRow, value);
        const int fieldIndex = table.text(tableRow, FieldIndex).toInt();
        table.setCell(tableRow, FieldValue, value);
        // The commit reads other properties, which moves the table's current row; the view stays
        // on the row just edited, scrolled where it was, and its editor closes as usual.
        const QPoint scrolled(m_propertyView->horizontalScrollBar()->value(), m_propertyView->verticalScrollBar()->value());
        // m_committing stays true for the whole of applyPropertyEdit, so current-row changes it
        // causes do not move the view.
        const QScopedValueRollback committing(m_committing, true);
        // The callback captures the row and scroll offsets by value, because it may run after this
        // function has returned.
        m_store->applyPropertyEdit(fieldIndex, [this, tableRow, scrolled](bool recolored) {
            MemTable &properties = m_store->propertyTable();
            // The commit may have reloaded the table with fewer rows, so the row is restored only
            // while it still exists.
            if (tableRow < properties.rowCount()) {
                const QScopedValueRollback stillCommitting(m_committing, true);
                properties.setCurrentRow(tableRow);
            }
            // The commit is over, also when this runs inside it: the view follows the table again.
            const QScopedValueRollback committed(m_committing, false);
            showCurrentProperty();
            m_propertyView->horizontalScrollBar()->setValue(scrolled.x());
            m_propertyView->verticalScrollBar()->setValue(scrolled.y());
            if (recolored) {
                // A new colour changes the list's swatches, so they are redrawn and listeners are
                // told.
                m_cascades->refreshDecorations();
                emit cascadeColorChanged();
            }
        });
    });
}

void CataloguePanel::setNewCascadeDialog(NewCascadeDialog *dialog)
{
    // The old dialog is disconnected so that one acceptance cannot create a cascade through two
    // connections.
    if (m_newCascadeDialog)
        disconnect(m_newCascadeDialog, nullptr, this, nullptr);
    m_newCascadeDialog = dialog;
    if (dialog)
        connect(dialog, &QDialog::accepted, this, [this, dialog] { createCascadeFromDialog(*dialog); });
}

void CataloguePanel::createCascadeInteractively(NewCascadeDialog &dialog)
{
    // The suggested name counts the existing cascades: with 3 in the list it reads "Cascade Number
    // 3".
    dialog.reset(QStringLiteral("Cascade Number %1").arg(m_store->cascadeList().rowCount()));
    dialog.open(); // accepted: createCascadeFromDialog
}

void CataloguePanel::createCascadeFromDialog(NewCascadeDialog &dialog)
{
    try {
        // Only this check's Error is caught here; errors from createCascade go through guarded
        // below.
        m_store->checkNewCascade(dialog.cascadeName(), dialog.widthText(), dialog.heightText());
    } catch (const Error &refused) {
        // The dialog comes back with the user's texts so they can be mended, under the message.
        dialog.open();
        m_view.messages().showMessage(refused.message());
        return;
    }
    guarded(m_view.messages(),
        [&] { m_store->createCascade(dialog.cascadeName(), dialog.widthText(), dialog.heightText()); });
    // The new row was shown before its colour was set.
    m_cascades->refreshDecorations();
}

} // namespace rastrel
