#pragma once

#include "contacts/Contact.h"
#include "contacts/ContactSink.h"

// The contact record and its sink live in core/contacts (namespace
// contacts). These names let code that still calls them vcard:: build
// until it is renamed; new code says contacts::.
namespace vcard {

using contacts::Contact;
using contacts::ContactReading;
using contacts::ContactSink;
using contacts::ContactValue;
using contacts::FileReading;
using contacts::Kind;
using contacts::kKindCell;
using contacts::kKindFax;
using contacts::kKindHome;
using contacts::kKindPager;
using contacts::kKindVoice;
using contacts::kKindWork;
using contacts::kNotPreferred;
using contacts::NameParts;
using contacts::PostalAddress;

}  // namespace vcard
