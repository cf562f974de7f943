#pragma once

#include <QObject>

#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTableView;
class QTreeView;
class QWidget;

namespace rastrel {

class CascadeStore;
class CatalogueView;
class MemTableModel;
class NewCascadeDialog;
class PropertyTreeModel;

// The cascade catalogue in the window: the cascade list grid, the property grid and the property's
// detail views. The grids follow the tables' current rows and the other way round, and edited
// values are committed. The window places the widgets.
class CataloguePanel : public QObject
{
    Q_OBJECT

public:
    // exeFolder is the program's own folder, where the cascades folder lives.
    CataloguePanel(const QString &exeFolder, CatalogueView &view, QWidget *parent);
    ~CataloguePanel() override;

    CascadeStore &store() { return *m_store; }

    QTableView *cascadeListView() const { return m_cascadeListView; }
    QTreeView *propertyView() const { return m_propertyView; }
    QLabel *propertyNameLabel() const { return m_propertyNameLabel; }
    QLabel *defaultValueLabel() const { return m_defaultValueLabel; }
    QPlainTextEdit *hintView() const { return m_hintView; }

    // Start-up: defaults, cascades folder, list and colours; the list grid ends on the current
    // cascade however start-up ends.
    void startUp();
    // "ToolButton1": asks for a new cascade with the dialog given here.
    QAction *newCascadeAction() const { return m_newCascadeAction; }
    void setNewCascadeDialog(NewCascadeDialog *dialog);
    // Moves the list grid to the list's current row.
    void showCurrentCascade();
    // The cascade a training run works on (empty: none). Its properties, name included, cannot
    // be edited until the run ends; the run keeps its own copy of them.
    void setCascadeInTraining(const QString &name) { m_cascadeInTraining = name; }

signals:
    // A committed edit changed the current cascade's colour.
    void cascadeColorChanged();

private:
    // Asks for a new cascade with the dialog until the answers can make one or the user cancels.
    void createCascadeInteractively(NewCascadeDialog &dialog);
    void createCascadeFromDialog(NewCascadeDialog &dialog);
    void buildWidgets(QWidget *parent);
    void showCurrentProperty();
    void commitValue(int tableRow, const QString &value);

    CatalogueView &m_view;
    std::unique_ptr<CascadeStore> m_store;
    QTableView *m_cascadeListView;
    QTreeView *m_propertyView;
    QLabel *m_propertyNameLabel;
    QLabel *m_defaultValueLabel;
    QPlainTextEdit *m_hintView;
    MemTableModel *m_cascades;
    PropertyTreeModel *m_properties;
    QAction *m_newCascadeAction;
    NewCascadeDialog *m_newCascadeDialog = nullptr;
    // Set while a grid is moved to follow its table, which is not a choice of the user.
    bool m_following = false;
    // Set while an edited value is committed: the property view keeps its current row.
    bool m_committing = false;
    QString m_cascadeInTraining;
};

} // namespace rastrel
