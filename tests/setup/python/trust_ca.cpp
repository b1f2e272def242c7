// Adds a test run's own certificate authority (a PEM file) to the prefix's CurrentUser Root store, or
// with --remove takes it out again, as a user would trust a company's CA.
#include <windows.h>
// after windows.h
#include <wincrypt.h>

#include <stdio.h>

#include <string>

int wmain(int count, wchar_t** words) {
  bool remove = count == 3 && std::wstring(words[1]) == L"--remove";
  if (count != 2 && !remove) return 2;
  HANDLE file = CreateFileW(words[count - 1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  std::string pem(65536, '\0');
  DWORD read = 0;
  ReadFile(file, pem.data(), (DWORD)pem.size(), &read, nullptr);
  CloseHandle(file);
  BYTE der[16384];
  DWORD derSize = sizeof(der);
  if (!CryptStringToBinaryA(pem.data(), read, CRYPT_STRING_BASE64HEADER, der, &derSize, nullptr, nullptr)) return 4;
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
  if (store == nullptr) return 5;
  int code = 0;
  if (!remove) {
    if (!CertAddEncodedCertificateToStore(
            store, X509_ASN_ENCODING, der, derSize, CERT_STORE_ADD_REPLACE_EXISTING, nullptr)) {
      code = 6;
    }
  } else {
    PCCERT_CONTEXT wanted = CertCreateCertificateContext(X509_ASN_ENCODING, der, derSize);
    PCCERT_CONTEXT found =
        wanted != nullptr ? CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted, nullptr)
                          : nullptr;
    if (found != nullptr) CertDeleteCertificateFromStore(found);
    if (wanted != nullptr) CertFreeCertificateContext(wanted);
  }
  CertCloseStore(store, 0);
  printf("%s the test CA: %s\n", remove ? "removed" : "trusted", code == 0 ? "ok" : "failed");
  return code;
}
