#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

// Where the form (Unit2.ui) puts the control named `name`: its rectangle in
// the window, as the form stores it; empty for a name the form lacks. Read
// from the file the build writes from the form (<build>/window/form-places,
// by tools/read-form), the very one the scripts read, so it needs no
// application object, and a window test holds it to the window's own
// controls.
QRect FormPlace(const QString& name);

// Where a user clicks the button named `name`, from the same file: the
// centre of its rectangle; a null point for a name that is no button.
QPoint ButtonCentre(const QString& name);
