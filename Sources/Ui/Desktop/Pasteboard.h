#pragma once
#include <QImage>
#include <QString>

namespace vireloom {

// The general pasteboard: the desktop's clipboard.
class Pasteboard {
public:
    static Pasteboard& general();

    void setString(const QString& text);
    QString string() const;
    void setImage(const QImage& image);
    QImage image() const;

private:
    Pasteboard() = default;
};

}  // namespace vireloom
