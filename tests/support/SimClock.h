#pragma once
// A simulated time clock for the tests and benchmarks: a terminal speaking the clocks' network
// protocol on a loopback address (TCP and UDP on one port), written from the protocol's rules on
// its own, without the driver's code. It holds an attendance log in a chosen record layout and a
// user table, answers the connect (with or without a comm key), disable/enable, the record count,
// the buffered read in chunks, the old whole-log read, free-data and exit, and records every
// command it received. Switches make it refuse TCP, fall silent (at once or from a command on),
// cut an answer short, close the connection, spoil a checksum, send a stray damaged datagram,
// drop a UDP datagram, or announce a record count that does not match its log. It runs on its own thread and
// stops by itself after a time limit or a number of packets.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace qvtest {

class SimClock {
 public:
  struct Punch {
    QString EnrollNo;     // the enrolment number (16-byte records: a number)
    int State = 0;        // the in/out state
    QDateTime Moment;
    uint16_t UserNo = 0;  // the clock's internal number (8- and 40-byte records); 0: taken from EnrollNo
    int Verify = 1;
  };
  struct Command {
    uint16_t Code = 0, Session = 0, ReplyNo = 0;
  };

  SimClock() = default;
  ~SimClock();
  SimClock(const SimClock&) = delete;
  SimClock& operator=(const SimClock&) = delete;

  // --- set before Start
  int RecordSize = 40;                // 8, 16, 40; any other size writes 40-byte fields padded
  std::vector<Punch> Log;
  std::vector<QByteArray> RawRecords;  // records added as they are (impossible moments)
  bool Short8TimeAt3 = false;         // 8-byte records with the moment at offset 3
  int UserSize = 72;                  // the user table of 8-byte clocks: 28 or 72 bytes; 0: none
  uint32_t CommKey = 0;               // 0: no key asked for
  bool Tcp = true;                    // false: the TCP port refuses connections
  bool Silent = false;                // answers nothing at all
  uint16_t SilentFrom = 0;            // answers nothing from this command on
  uint16_t CutShortOn = 0;            // the answer to this command is cut short (TCP: and closed)
  uint16_t BadChecksumOn = 0;         // the answer to this command carries a wrong checksum
  int TcpPiece = 65528;               // data bytes per CMD_DATA on TCP (UDP: 1024)
  bool Legacy = false;                // no buffered read: the old whole-log read only
  bool EmptyAsDataset = false;        // an empty log read gives an empty dataset, not an error
  bool ShortFreeSizes = false;        // the 80-byte record count answer
  bool RefuseFreeSizes = false;
  int DropUdpData = 0;                // the n-th CMD_DATA datagram is lost (once)
  uint16_t CloseOn = 0;               // TCP: the connection is closed instead of answering this command
  uint16_t StrayBefore = 0;           // UDP: a damaged datagram goes out before the answer to this command (once)
  int AnnouncedCount = -1;            // the record count the clock announces; -1: the true one
  int TimeLimitMs = 60000;
  int PacketCap = 200000;

  // Listens on the address (a loopback one) at the port, or a free port for 0.
  bool Start(const char* address = "127.0.0.1", int port = 0);
  void Stop();
  int Port() const { return port_; }

  // --- what happened
  std::vector<Command> Commands() const;
  std::vector<uint16_t> Codes() const;
  bool Enabled() const { return enabled_; }
  bool Disabled() const { return !enabled_; }
  int Sessions() const { return sessionCount_; }

  // The clock's encoding of a moment, and one record of the layout (for the tests' own bytes).
  static uint32_t EncodeTime(const QDateTime& moment);
  QByteArray Record(const Punch& p) const;
  // The whole attendance dataset as the clock sends it: its size, then the records.
  QByteArray AttendanceDataset() const;
  QByteArray UserDataset() const;
  static uint16_t Checksum(const QByteArray& packet);

 private:
  struct Session;
  struct Peer;
  void run();
  void handle(const QByteArray& request, Peer& peer);
  void send(Peer& peer, QByteArray packet, bool cut);
  QByteArray packet(uint16_t code, uint16_t session, uint16_t reply, const QByteArray& data) const;

  std::thread thread_;
  std::atomic<bool> stop_{false};
  int tcpFd_ = -1, udpFd_ = -1;
  int port_ = 0;
  std::atomic<bool> enabled_{true};
  std::atomic<int> sessionCount_{0};
  mutable std::mutex mutex_;
  std::vector<Command> commands_;
  // The thread's own state.
  std::vector<Session*> sessions_;
  QByteArray attendance_, users_;  // the datasets, made once at the start
  bool silentNow_ = false;
  int udpData_ = 0;
  bool strayed_ = false;
  uint16_t nextSession_ = 0x2C7A;
};

}  // namespace qvtest
