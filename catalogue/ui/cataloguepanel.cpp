#include "catalogue/ui/cataloguepanel.h"

#include "app/error.h"
#include "app/ui/form2.h"
#include "catalogue/cascadestore.h"
#include "catalogue/colortext.h"
#include "catalogue/memtablemodel.h"
#include "catalogue/propertytable.h"
#include "catalogue/propertytreemodel.h"
#include "catalogue/ui/frmnewcascade.h"

#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTreeView>

namespace rastrel {

CataloguePanel::CataloguePanel(TForm2 &window, CascadeStore &store)
    : QObject(&window)
    , m_window(window)
    , m_store(store)
    , m_cascades(new MemTableModel(store.dxmdCascades, {0}, this))
    , m_properties(new PropertyTreeModel(
          store.dxmd, [this](int row, const QString &value) { commitValue(row, value); }, this))
{
    QTableView *list = window.cxGrid1;
    m_cascades->setDecoration([this](int row) {
        QPixmap swatch(10, 10);
        swatch.fill(toQColor(m_store.GetCascadeColor(m_store.dxmdCascades.text(row, 0)), m_window.palette()));
        return QVariant(QIcon(swatch));
    });
    list->setModel(m_cascades);
    // The selected cascade looks the same whether or not the list has the focus.
    list->setStyleSheet(QStringLiteral("QTableView::item:selected { background: #A6CAF0; color: black; }"));
    connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (!m_following && current.isValid())
            m_store.dxmdCascades.setCurrentRow(current.row());
    });
    connect(&store.dxmdCascades, &MemTable::currentRowChanged, this, [this] {
        showCurrentCascade();
        m_window.guarded([this] { m_store.selectCurrentCascade(); });
    });
    connect(&store.dxmdCascades, &MemTable::tableReset, this, [this] { showCurrentCascade(); });

    QTreeView *properties = window.cxGrid2;
    properties->setModel(m_properties);
    properties->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    properties->header()->resizeSection(0, 120);
    properties->header()->setStretchLastSection(true);
    properties->expandAll();
    connect(m_properties, &QAbstractItemModel::modelReset, properties, &QTreeView::expandAll);
    connect(properties->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        const int row = m_properties->tableRow(current);
        if (!m_following && row >= 0)
            m_store.dxmd.setCurrentRow(row);
    });
    connect(&store.dxmd, &MemTable::currentRowChanged, this, [this] { showCurrentProperty(); });
    connect(&store.dxmd, &MemTable::tableReset, this, [this] { showCurrentProperty(); });
    connect(&store.dxmd, &MemTable::cellChanged, this, [this] { showCurrentProperty(); });
    showCurrentProperty();
}

void CataloguePanel::showCurrentCascade()
{
    QTableView *list = m_window.cxGrid1;
    const QModelIndex current = m_cascades->index(m_store.dxmdCascades.currentRow(), 0);
    if (list->currentIndex() == current)
        return;
    m_following = true;
    list->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollTo(current);
    m_following = false;
}

void CataloguePanel::showCurrentProperty()
{
    const MemTable &table = m_store.dxmd;
    const int row = table.currentRow();
    const bool valid = row >= 0 && row < table.rowCount();
    m_window.cxDBLabel2->setText(valid ? table.text(row, FieldName) : QString());
    m_window.cxDBLabel3->setText(valid ? table.text(row, FieldValueDefault) : QString());
    m_window.DBMemo1->setPlainText(valid ? table.text(row, FieldHint) : QString());
    QTreeView *properties = m_window.cxGrid2;
    if (!valid || m_properties->tableRow(properties->currentIndex()) == row)
        return;
    m_following = true;
    properties->selectionModel()->setCurrentIndex(
        m_properties->indexOfTableRow(row), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_following = false;
}

void CataloguePanel::commitValue(int tableRow, const QString &value)
{
    m_window.guarded([&] {
        // The property file has one line per property and TABs between its fields.
        if (value.contains(u'\t') || value.contains(u'\r') || value.contains(u'\n'))
            throw Error(QStringLiteral("A property value cannot contain a TAB or a line break."));
        m_store.dxmd.setCell(tableRow, FieldValue, value);
        if (m_store.ApplyPropertyEdit())
            m_window.cxGrid1->viewport()->update(); // the swatches show the new colour
    });
}

void CataloguePanel::ToolButton1Click(TfrmNewCascade &dialog)
{
    dialog.Reset(QStringLiteral("Cascade Number %1").arg(m_store.dxmdCascades.rowCount()));
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return;
        try {
            m_store.checkNewCascade(dialog.cascadeName(), dialog.widthText(), dialog.heightText());
        } catch (const Error &refused) {
            // The dialog comes back with the user's texts so they can be mended.
            m_window.messages().showMessage(refused.message());
            continue;
        }
        m_window.guarded([&] { m_store.createCascade(dialog.cascadeName(), dialog.widthText(), dialog.heightText()); });
        return;
    }
}

} // namespace rastrel
