#!/usr/bin/perl
# Writes a binary Excel workbook (.xls) for the tests with a real writer.
# Usage: write_xls.pl OUTPUT.xls CELLS.txt
# CELLS.txt is UTF-8, one entry per line, fields separated by tabs:
#   sheet  NAME               starts a worksheet
#   text   ROW  COLUMN  TEXT  a string cell (row and column from 0)
#   number ROW  COLUMN  VALUE a number cell
#   formatted ROW COLUMN VALUE FORMAT  a number cell shown through a number format
use strict;
use warnings;
use Spreadsheet::WriteExcel;

my ($output, $cells) = @ARGV;
die "usage: $0 OUTPUT.xls CELLS.txt\n" unless defined $cells;

open(my $in, '<:encoding(UTF-8)', $cells) or die "$cells: $!\n";
my $workbook = Spreadsheet::WriteExcel->new($output) or die "$output: $!\n";
my $sheet;
while (my $line = <$in>) {
    chomp $line;
    my ($kind, @fields) = split /\t/, $line, -1;
    if ($kind eq 'sheet') {
        $sheet = $workbook->add_worksheet($fields[0]);
    } elsif ($kind eq 'text') {
        # The text is the rest of the line, tabs included.
        $sheet->write_string(@fields[0 .. 1], join("\t", @fields[2 .. $#fields]));
    } elsif ($kind eq 'number') {
        $sheet->write_number(@fields[0 .. 2]);
    } elsif ($kind eq 'formatted') {
        $sheet->write_number(@fields[0 .. 2], $workbook->add_format(num_format => $fields[3]));
    } else {
        die "$cells: unknown entry '$kind'\n";
    }
}
$workbook->close() or die "$output: $!\n";
