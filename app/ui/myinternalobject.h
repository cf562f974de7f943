#pragma once

#include <QString>

namespace rastrel {

class TForm2;

// Receives the image-loaded event and runs detection on the image.
class TMyInternalObject
{
public:
    void OnLoadImageEvent(TForm2 &sender, const QString &fileName);
};

} // namespace rastrel
