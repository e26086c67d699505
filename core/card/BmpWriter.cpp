#include "card/BmpWriter.h"

#include <QSaveFile>

namespace card {

void EncodeBmp(const QImage&, QByteArray& out)
{
    out.clear();
}

bool WriteBmp(const QImage& image, const QString& path, QString* error)
{
    if (!image.save(path, "BMP")) {
        if (error)
            *error = QStringLiteral("Could not write %1.").arg(path);
        return false;
    }
    return true;
}

}  // namespace card
