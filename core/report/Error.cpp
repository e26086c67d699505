/*
 * Builds the exception and keeps the description's UTF-8 bytes so that what() returns a stable
 * pointer.
 */
#include "report/Error.h"

#include <utility>

namespace report {

Error::Error(int number, QString source, QString description)
    : m_number(number),
      m_source(std::move(source)),
      m_description(std::move(description)),
      m_what(m_description.toUtf8())
{
}

}  // namespace report
