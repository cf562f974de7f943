/*
 * Passes an image-loaded event back to its sender, which runs detection on that file.
 */
#include "app/ui/myinternalobject.h"

#include "app/ui/form2.h"

namespace rastrel {

void TMyInternalObject::OnLoadImageEvent(TForm2 &sender, const QString &fileName)
{
    sender.DetectInImage(fileName);
}

} // namespace rastrel
