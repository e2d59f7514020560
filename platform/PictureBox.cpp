/*
 * Names the widget and decodes image files before handing them to setPicture, so a file that fails
 * to decode never reaches it.
 */
#include "platform/PictureBox.h"

#include <QImageReader>

namespace platform {

PictureBox::PictureBox(QWidget* parent, const QString& name)
    : Surface(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
}

bool PictureBox::loadPicture(const QString& path)
{
    QImageReader reader(path);
    QImage img = reader.read();
    if (img.isNull())
        return false;
    setPicture(img);
    return true;
}

} // namespace platform
