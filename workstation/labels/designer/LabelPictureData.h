#pragma once

#include <QByteArray>
#include <QString>

// Picture.PropData for an image file: the class name the format expects for PNG or JPEG, length
// prefixed, then the file's bytes, all as hex. Empty for anything that is not a readable PNG or JPEG.
namespace LabelPictureData {
QString fromImageFile(const QByteArray& bytes);
} // namespace LabelPictureData
