#pragma once

#include <QHostAddress>
#include <QList>
#include <QTcpServer>

#include <memory>
#include <vector>

// Test sockets on 127.0.0.1 only.
inline const QHostAddress Loopback(QHostAddress::LocalHost);

// Whether something accepts connections on that loopback port.
bool loopbackPortOpen(int port);

// Listens on chosen offsets of a free block of loopback ports; the other ports of the block
// were checked to be closed.
struct PortBlock
{
    int base = 0;
    std::vector<std::unique_ptr<QTcpServer>> servers;

    bool open(int blockSize, const QList<int> &offsets);
};
