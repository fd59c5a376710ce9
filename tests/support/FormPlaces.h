#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

// Where the form (Unit2.ui) puts the control named `name`: its rectangle in
// the window, as the form stores it; empty for a name the form lacks. Read
// from the form file itself, so it needs no application object, and a
// window test holds it to the window's own controls.
QRect FormPlace(const QString& name);

// Where a user clicks the button named `name`: the centre of its rectangle.
QPoint ButtonCentre(const QString& name);
