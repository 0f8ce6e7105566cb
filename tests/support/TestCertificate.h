// A self-signed TLS certificate made when the test runs (nothing secret is
// kept in the repository): an EC P-256 key and a certificate for the name
// "localhost" only (not for 127.0.0.1, so that a host-name mismatch can be
// tried), valid for one day, usable as its own CA.
#pragma once
#include <string>

struct TestCertificate {
    std::string certFile;  // PEM
    std::string keyFile;   // PEM, unencrypted
};

// Writes cert.pem and key.pem into the folder; false when OpenSSL fails.
bool MakeTestCertificate(const std::string& folder, TestCertificate* out);
