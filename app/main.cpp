#include "app/ui/form2.h"
#include "app/ui/messageboxes.h"
#include "app/ui/myinternalobject.h"
#include "catalogue/ui/frmnewcascade.h"

#include <QApplication>
#include <QLineEdit>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Rastrel"));

    rastrel::TMyInternalObject internalObject;
    rastrel::MessageBoxes messages;
    rastrel::TForm2 window(QCoreApplication::applicationDirPath(), messages);
    messages.setParent(&window);
    rastrel::TfrmNewCascade newCascade(messages, &window);
    window.setNewCascadeDialog(&newCascade);
    window.FOnLoadImageEvent = [&internalObject](rastrel::TForm2 &sender, const QString &fileName) {
        internalObject.OnLoadImageEvent(sender, fileName);
    };
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        window.Edit1->setText(arguments.at(1));
    window.guarded([&window] { window.LoadDefaults(QString()); });
    window.show();
    return QApplication::exec();
}
