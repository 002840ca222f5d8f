/*
 * Refuses every USB open with null, LT_ERR_USB and a fixed text, ignoring the spec.
 */
#include "platform/lintar/Lintar.h"
#include "platform/lintar/Transports.h"

std::unique_ptr<PortTransport> OpenUsbPort(const PortSpec&, int& code, QString& error) {
    code = LT_ERR_USB;
    error = QStringLiteral("USB: not available");
    return nullptr;
}
