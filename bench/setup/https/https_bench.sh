#!/usr/bin/env bash
# Serves a 100 MB body on localhost:443 (the tests' server, with a CA made here and trusted in the
# prefix for the run) and runs https_bench.exe against it; the server is stopped by its process id
# and the CA leaves the store at the end. Run from scripts/bench.sh.
# https_bench.sh BUILD_BIN SCRATCH
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tests="$here/../../../tests/setup/python"
bin="$1" scratch="$2"
rm -rf "$scratch" && mkdir -p "$scratch/root" && cd "$scratch"
head -c 104857600 /dev/urandom >root/big.bin
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Kerbwick bench CA $$" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout ca.key -out ca.pem >openssl.log 2>&1 || { cat openssl.log; exit 1; }
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server.key -out server.csr >>openssl.log 2>&1
printf 'subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n' >server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 1 -extfile server.ext \
  -out server.pem >>openssl.log 2>&1 || { cat openssl.log; exit 1; }
python3 "$tests/https_fixture_server.py" root server.pem server.key --port 443 --seconds 500 --ready ready.txt \
  >server.log 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s ready.txt ] && break; sleep 0.1; done
[ -s ready.txt ] || { echo "the HTTPS server did not start"; cat server.log; exit 1; }
ca="$(winepath -w "$scratch/ca.pem" 2>/dev/null)"
timeout -k 5 60 wine "$bin/setup_trust_ca.exe" "$ca" </dev/null >/dev/null || exit 1
timeout -k 10 400 wine "$bin/https_bench.exe" https://localhost 104857600 5 </dev/null
status=$?
timeout -k 5 60 wine "$bin/setup_trust_ca.exe" --remove "$ca" </dev/null >/dev/null
rm -f root/big.bin
exit $status
