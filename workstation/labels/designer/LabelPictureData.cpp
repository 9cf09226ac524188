/*
 * Turns PNG or JPEG file bytes into the hex text the template stores as picture data, and rejects
 * bytes Qt cannot decode.
 */
#include "LabelPictureData.h"

#include <QImage>
#include <QtEndian>

QString LabelPictureData::fromImageFile(const QByteArray& bytes) {
    if (QImage::fromData(bytes).isNull())
        return {};
    QByteArray className;
    QByteArray stream;
    if (bytes.startsWith("\x89PNG")) {
        className = "TPngImage";
        stream = bytes;
    } else if (bytes.startsWith("\xFF\xD8")) {
        // A JPEG graphic streams its length first.
        className = "TJPEGImage";
        stream.resize(4);
        qToLittleEndian<quint32>(quint32(bytes.size()), stream.data());
        stream += bytes;
    } else {
        return {};
    }
    // A single byte gives the class name's length, 9 for TPngImage, before the name and the
    // stream.
    return QString::fromLatin1((char(className.size()) + className + stream).toHex().toUpper());
}
