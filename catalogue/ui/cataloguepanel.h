#pragma once

#include <QObject>

namespace rastrel {

class CascadeStore;
class MemTableModel;
class PropertyTreeModel;
class TForm2;
class TfrmNewCascade;

// Connects the cascade list grid, the property grid and its detail views to the catalogue: the
// grids follow the tables' current rows and the other way round, and edited values are committed.
class CataloguePanel : public QObject
{
    Q_OBJECT

public:
    CataloguePanel(TForm2 &window, CascadeStore &store);

    // Asks for a new cascade until the answers can make one or the user cancels.
    void ToolButton1Click(TfrmNewCascade &dialog);
    // Moves the list grid to the list's current row.
    void showCurrentCascade();

private:
    void showCurrentProperty();
    void commitValue(int tableRow, const QString &value);

    TForm2 &m_window;
    CascadeStore &m_store;
    MemTableModel *m_cascades;
    PropertyTreeModel *m_properties;
    // Set while a grid is moved to follow its table, which is not a choice of the user.
    bool m_following = false;
};

} // namespace rastrel
