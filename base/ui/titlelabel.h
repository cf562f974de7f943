#pragma once

class QLabel;
class QString;
class QWidget;

namespace rastrel {

// A title over a group of controls: 29 high, centred black text on sky blue.
QLabel *makeTitleLabel(const QString &name, const QString &text, QWidget *parent);

} // namespace rastrel
