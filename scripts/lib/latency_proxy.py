#!/usr/bin/env python3
"""A delaying TCP relay for scripts/bench --latency.

Relays every connection made to its loopback port to the target, holding each chunk of bytes
back for half the round-trip time in each direction, so that an exchange costs the round-trip
time it would cost across a network (the bytes stay in order; a long stream is not slowed
beyond that). It counts round trips: a burst from the client answered by a burst from the
server. The relay sees only bytes, so a TLS stream passes through it unread.

A control socket (a Unix socket) answers one line per command:
  count       -> "round_trips=N connections=N up_bytes=N down_bytes=N"
  delay MS    -> "ok": the round-trip time from now on, in milliseconds (fractions allowed)
"""

import argparse
import asyncio
import os
import sys


class Counts:
    def __init__(self):
        self.round_trips = 0
        self.connections = 0
        self.up_bytes = 0
        self.down_bytes = 0

    def line(self):
        return (f"round_trips={self.round_trips} connections={self.connections} "
                f"up_bytes={self.up_bytes} down_bytes={self.down_bytes}")


async def until(loop, due):
    """Waits until the loop's clock reaches due, to a few microseconds: the loop's own timers
    wake up one to three milliseconds late, which would add as much to every crossing; the
    last few milliseconds are spent turning the loop."""
    while True:
        wait = due - loop.time()
        if wait <= 0:
            return
        if wait > 0.004:
            await asyncio.sleep(wait - 0.003)
        else:
            await asyncio.sleep(0)


class Relay:
    def __init__(self, target_host, target_port, delay_ms):
        self.target_host = target_host
        self.target_port = target_port
        self.delay = delay_ms / 1000.0
        self.counts = Counts()

    async def client(self, client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection(
                self.target_host, self.target_port)
        except OSError:
            client_writer.close()
            return
        self.counts.connections += 1
        # The direction of the last burst seen: a burst from the server after one from the
        # client ends a round trip.
        last = {"from": None}
        await asyncio.gather(
            self.pipe(client_reader, server_writer, "client", last),
            self.pipe(server_reader, client_writer, "server", last))

    async def pipe(self, reader, writer, side, last):
        loop = asyncio.get_running_loop()
        queue = asyncio.Queue()

        async def deliver():
            while True:
                due, data = await queue.get()
                await until(loop, due)
                if data is None:
                    break
                try:
                    writer.write(data)
                    await writer.drain()
                except (ConnectionError, OSError):
                    break
            try:
                writer.close()
            except (ConnectionError, OSError):
                pass

        delivering = asyncio.ensure_future(deliver())
        try:
            while True:
                data = await reader.read(65536)
                if not data:
                    break
                if side == "client":
                    self.counts.up_bytes += len(data)
                else:
                    self.counts.down_bytes += len(data)
                    if last["from"] == "client":
                        self.counts.round_trips += 1
                last["from"] = side
                queue.put_nowait((loop.time() + self.delay / 2, data))
        except (ConnectionError, OSError):
            pass
        queue.put_nowait((loop.time() + self.delay / 2, None))
        await delivering

    async def control(self, reader, writer):
        try:
            while True:
                line = await reader.readline()
                if not line:
                    break
                words = line.decode().split()
                if words == ["count"]:
                    answer = self.counts.line()
                elif len(words) == 2 and words[0] == "delay":
                    self.delay = float(words[1]) / 1000.0
                    answer = "ok"
                else:
                    answer = "unknown command"
                writer.write((answer + "\n").encode())
                await writer.drain()
        except (ConnectionError, OSError, ValueError):
            pass
        writer.close()


async def serve(arguments):
    host, port = arguments.target.rsplit(":", 1)
    relay = Relay(host, int(port), arguments.delay)
    listening = await asyncio.start_server(relay.client, "127.0.0.1", 0)
    old_mask = os.umask(0o077)
    try:
        control = await asyncio.start_unix_server(relay.control, arguments.control)
    finally:
        os.umask(old_mask)
    listen_port = listening.sockets[0].getsockname()[1]
    # Written whole under another name first, so that a reader never sees half of it.
    with open(arguments.port_file + ".new", "w") as out:
        out.write(f"{listen_port}\n")
    os.replace(arguments.port_file + ".new", arguments.port_file)
    async with listening, control:
        await asyncio.gather(listening.serve_forever(), control.serve_forever())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--target", required=True, help="host:port to relay to")
    parser.add_argument("--control", required=True, help="path of the control socket")
    parser.add_argument("--port-file", required=True, help="file the listening port goes to")
    parser.add_argument("--delay", type=float, default=0.0, help="round-trip time in ms")
    try:
        asyncio.run(serve(parser.parse_args()))
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
