#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace report {

// A numbered failure, as the error report shows it: a number, the name of
// the operation that raised it and a human-readable description. Readers and
// decoders throw it; trapped procedures catch it and report it.
class Error : public std::exception {
public:
    Error(int number, QString source, QString description);

    int Number() const { return m_number; }
    const QString& Source() const { return m_source; }
    const QString& Description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_source;
    QString m_description;
    QByteArray m_what;
};

// Error numbers shared across the program.
inline constexpr int kInvalidArgument = 5;   // "Invalid procedure call or argument"
inline constexpr int kFileNotFound = 53;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kDeviceIoError = 57;

}  // namespace report
