#include "app/ui/mainwindow.h"
#include "base/ui/messageboxes.h"
#include "browse/ui/imagebrowser.h"
#include "catalogue/ui/newcascadedialog.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);

    rastrel::MessageBoxes messages;
    rastrel::MainWindow window(QCoreApplication::applicationDirPath(), messages);
    messages.setParent(&window);
    rastrel::NewCascadeDialog newCascade(messages, &window);
    window.setNewCascadeDialog(&newCascade);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        window.browser().setPathText(arguments.at(1));
    rastrel::guarded(messages, [&window] { window.browser().loadPathBoxTarget(); });
    window.show();
    return QApplication::exec();
}
