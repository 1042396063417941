/*
 * Decodes the unit's identity page from raw flash bytes into its marker, serial number and
 * language word.
 */
#include "device/UnitIdentityPage.h"

#include <QtEndian>

UnitIdentityPage UnitIdentityPage::Decode(const QByteArray& page)
{
    Q_ASSERT(page.size() >= Size);
    const char* bytes = page.constData();
    UnitIdentityPage identity;
    // A failed or blank read leaves zero here, which IsValid rejects.
    identity.Magic = qFromLittleEndian<quint32>(bytes);
    identity.SerialNumber = qFromLittleEndian<qint32>(bytes + 4);
    identity.LanguageWord = qFromLittleEndian<quint16>(bytes + 268);
    return identity;
}
