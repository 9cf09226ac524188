#pragma once

#include "ScalesResult.h"

#include "IScalesLink.h"

#include <memory>
#include <string>

class IScalesEventSink;

// One scale of the list: its link, where it is connected, and the operations every scale type offers.
// Texts that may be missing are passed as pointers: a null name is refused, as the add-in and the plain
// exports can hand one over.
//
// Leave-connected off (the default, and always for scales opened by name from the add-in): the link is
// opened at open time only to test it, and every later operation opens it (EnsureConnected) and closes it
// again (ReleaseConnection), so the port is free between calls. On: the link stays open after the first
// success, and one found closed is reopened at the start of the next operation.
class IScalesObject {
public:
    IScalesObject();
    virtual ~IScalesObject();
    IScalesObject(const IScalesObject&) = delete;
    IScalesObject& operator=(const IScalesObject&) = delete;

    virtual ScalesResult OpenPort(const char* name, int baudRate, IScalesEventSink* sink);
    virtual ScalesResult OpenEthernetPort(const char* host, int tcpPort, IScalesEventSink* sink);
    // Closes whatever is open, then opens the serial port by name, or TCP when the TCP port is 1 or more.
    // Serial types override it to set their line after the base connect (ConnectWithLine).
    virtual ScalesResult Connect();
    virtual ScalesResult Disconnect();
    // Outputs: weight, price, cost and stability (0 or 1).
    virtual ScalesResult GetWeight(double& weight, double& price, double& cost, int& stable) = 0;
    virtual ScalesResult PressT();
    virtual ScalesResult SetZero();
    virtual ScalesResult SetPrice(int price); // hundredths of the currency unit
    virtual bool IsMatch(const char* text) const;
    virtual ScalesResult SetNum(const char* num);
    virtual ScalesResult SetLeaveConnect(int leaveConnect);
    virtual int GetLinkState() const;
    virtual ScalesResult EnsureConnected();
    virtual ScalesResult ReleaseConnection();

    const std::string& Name() const { return m_name; }
    const std::string& Num() const { return m_num; }
    int BaudRate() const { return m_baudRate; }
    int TcpPort() const { return m_tcpPort; }
    int LeaveConnect() const { return m_leaveConnect; }
    IScalesEventSink* EventSink() const { return m_eventSink; }
    // The source of this scale's events: "EventScales", or, once asked to name the port (the settings
    // key EventSourceWithPort), "EventScales:" and the connection, the port name or host:port for TCP.
    std::string EventSource() const;
    void SetEventSourceWithPort(bool withPort) { m_eventSourceWithPort = withPort; }

    IScalesLink& Link() { return *m_link; }
    // Puts another link in place of the serial/TCP one, so a test can script what the scale answers.
    void SetLink(std::unique_ptr<IScalesLink> link);

protected:
    // Base Connect, then baud rate, parity, data bits and stop bits in this order, each result ignored.
    ScalesResult ConnectWithLine(int parity, int byteSize, int stopBits);

    std::unique_ptr<IScalesLink> m_link;
    std::string m_name;
    int m_baudRate = 4800;
    int m_tcpPort = 0;
    int m_leaveConnect = 0;
    std::string m_num;
    IScalesEventSink* m_eventSink = nullptr;
    bool m_eventSourceWithPort = false;
};
